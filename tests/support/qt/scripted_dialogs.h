#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rpc/listen_error.h"
#include "rpc/user_dialogs.h"

namespace qm::test {

// The user, played by a script. Each dialog takes the next step and, like a real one, reports
// from the event loop: at the next turn, or once the step's condition holds.
class ScriptedDialogs : public UserDialogs {
 public:
  struct Step {
    Answer answer = Answer::Yes;
    // Empty: the dialog closes at once.
    std::function<bool()> until;
    // askDatas: variable name -> the value the user types.
    std::map<std::string, std::string> typed;
  };
  struct ListenErrorShown {
    ListenError error;
    int port;
    std::string failure;  // as the log shows it
  };
  struct Shown {
    std::string kind;  // "message", "confirm" or "ask"
    std::string text;  // the message, or the labels joined by '|'
    bool offerYesToAll = false;
  };

  // The dialog closes at once with this answer.
  static Step Answering(Answer answer) { return Step{answer, {}, {}}; }
  // The dialog stays open until the condition holds, then closes with the answer.
  static Step Held(Answer answer, std::function<bool()> until) { return Step{answer, std::move(until), {}}; }
  // The data-entry dialog: the user types these values.
  static Step Typing(std::map<std::string, std::string> typed, std::function<bool()> until = {}) {
    return Step{Answer::Yes, std::move(until), std::move(typed)};
  }

  ScriptedDialogs() = default;
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;
  ~ScriptedDialogs() override;

  void Script(Step step) { steps_.push_back(std::move(step)); }

  void BringToFront() override { ++bringToFront; }
  void Inform(const std::string& text) override { informed.push_back(text); }
  void ShowListenError(ListenError error, int port, const SocketFailure& failure) override {
    listenErrors.push_back({error, port, failure.Text()});
  }
  void ShowMessage(const std::string& text, Closed closed) override;
  void Confirm(const std::string& text, bool offerYesToAll, Answered answered) override;
  void AskDatas(std::vector<AskEntry> entries, Typed typed) override;
  void CloseAll() override;

  std::vector<Shown> shown;
  std::vector<std::string> informed;
  std::vector<ListenErrorShown> listenErrors;
  int bringToFront = 0;
  int mostOpenAtOnce = 0;
  // Faults of the run itself: a dialog without a step, a condition that never came true.
  int unscripted = 0;
  int overran = 0;

 private:
  // One open dialog: its step and what it does on closing.
  struct Open {
    Step step;
    std::function<void(const Step& step)> close;
    QTimer tick;
    QElapsedTimer held;
  };

  // Opens a dialog for the next step; close runs once its condition holds.
  void Hold(std::function<void(const Step& step)> close);
  void Tick(Open* open);
  Step Next();

  std::deque<Step> steps_;
  std::vector<std::unique_ptr<Open>> open_;
  bool closedAll_ = false;
};

}  // namespace qm::test
