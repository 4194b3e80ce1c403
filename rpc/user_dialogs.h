#pragma once

#include <string>
#include <vector>

#include "rpc/ask_entry.h"

namespace qm {

// The dialogs that the print server's calls open. Qt dialogs in the program, a scripted
// stand-in in tests. Every call waits: it returns when the user has closed the dialog,
// though no dialog blocks the program's other windows.
class UserDialogs {
 public:
  enum class Answer { Yes, YesToAll, Cancel, None };

  virtual ~UserDialogs() = default;
  // Restores the application and brings it to the foreground.
  virtual void BringToFront() = 0;
  // The plain message box with one OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // The confirmation dialog: Yes and Cancel, and Yes to all when offered.
  virtual Answer Confirm(const std::string& text, bool offerYesToAll) = 0;
  // The data-entry dialog, one line per entry; writes the typed values into the entries.
  virtual void AskDatas(std::vector<AskEntry>& entries) = 0;
  // Shut-down: ends every open dialog at once, without an answer.
  virtual void CloseAll() = 0;
};

}  // namespace qm
