#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "rpc/user_dialogs.h"
#include "ui/u_ask.h"

class QDialog;

namespace qm {

// The print server's dialogs as Qt dialogs. Each call waits until its dialog is answered, but
// no dialog blocks the other windows: the tray menu stays usable. Keeps track of the open
// ones so that shut-down can end them all; after CloseAll no further dialog opens.
class QtUserDialogs : public UserDialogs {
 public:
  // mainWindow, when given, is brought to the front with the application.
  explicit QtUserDialogs(TAskForm& askForm, QWidget* mainWindow = nullptr);

  void BringToFront() override;
  void ShowMessage(const std::string& text) override;
  Answer Confirm(const std::string& text, bool offerYesToAll) override;
  void AskDatas(std::vector<AskEntry>& entries) override;
  void CloseAll() override;

 private:
  // Runs one dialog and its wait; false when it was ended by CloseAll or never opened because of it.
  template <typename Run>
  bool RunDialog(QDialog& dialog, Run run);

  TAskForm& AskForm;
  QPointer<QWidget> mainWindow_;
  std::vector<QPointer<QDialog>> open_;
  bool closedAll_ = false;
};

}  // namespace qm
