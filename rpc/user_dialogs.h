#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rpc/ask_entry.h"

namespace qm {

enum class ListenError;
struct SocketFailure;

// The dialogs that the print server's calls open. Qt dialogs in the program, a scripted
// stand-in in tests. Nothing waits: each call opens its dialog and returns at once; the
// dialog reports once, from the event loop, when it has been closed by any road (a button,
// the close box, Escape, the window destroyed from outside). No dialog blocks another window.
class UserDialogs {
 public:
  enum class Answer { Yes, YesToAll, Cancel, None };
  using Closed = std::function<void()>;
  using Answered = std::function<void(Answer answer)>;
  using Typed = std::function<void(std::vector<AskEntry> entries)>;

  virtual ~UserDialogs() = default;
  // Restores the application and brings it to the foreground.
  virtual void BringToFront() = 0;
  // A plain box with one OK button that nothing waits for; several may stand at once.
  virtual void Inform(const std::string& text) = 0;
  // The listen-error box, a box like Inform's: the port is lost for this reason; failure as the
  // log shows it.
  virtual void ShowListenError(ListenError error, int port, const SocketFailure& failure) = 0;
  // The print server's plain message box with one OK button.
  virtual void ShowMessage(const std::string& text, Closed closed) = 0;
  // The confirmation dialog: Yes and Cancel, and Yes to all when offered. Its close box answers Cancel.
  virtual void Confirm(const std::string& text, bool offerYesToAll, Answered answered) = 0;
  // The data-entry dialog, one line per entry; reports the entries with the typed values.
  virtual void AskDatas(std::vector<AskEntry> entries, Typed typed) = 0;
  // Shut-down: closes every open dialog at once; none of them reports.
  virtual void CloseAll() = 0;
};

}  // namespace qm
