#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "rpc/user_dialogs.h"

namespace qm::test {

// The user, played by a script. Each dialog takes the next step; a step with a condition
// stays open (in a nested event loop, as a dialog's wait does) until the condition holds.
class ScriptedDialogs : public UserDialogs {
 public:
  struct Step {
    Answer answer = Answer::Yes;
    // Empty: the dialog closes at once.
    std::function<bool()> until;
    // askDatas: variable name -> the value the user types.
    std::map<std::string, std::string> typed;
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

  void Script(Step step) { steps_.push_back(std::move(step)); }

  void BringToFront() override { ++bringToFront; }
  void ShowMessage(const std::string& text) override;
  Answer Confirm(const std::string& text, bool offerYesToAll) override;
  void AskDatas(std::vector<AskEntry>& entries) override;
  void CloseAll() override;

  std::vector<Shown> shown;
  int bringToFront = 0;
  int mostOpenAtOnce = 0;
  // Faults of the run itself: a dialog without a step, a condition that never came true.
  int unscripted = 0;
  int overran = 0;

 private:
  // Holds the dialog open as its step says; false when shut-down closed it.
  bool Hold(const Step& step);
  Step Next();

  std::deque<Step> steps_;
  int open_ = 0;
  bool closedAll_ = false;
};

}  // namespace qm::test
