#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "rpc/user_dialogs.h"
#include "ui/u_ask.h"

class QDialog;

namespace qm {

// The print server's dialogs as Qt dialogs, opened in front without blocking any other
// window: the tray menu stays usable. Each reports once through its finished signal, by
// whatever road it closed. Keeps track of the open ones so that shut-down can end them all
// unreported; after CloseAll no further dialog opens.
class QtUserDialogs : public UserDialogs {
 public:
  // mainWindow, when given, is brought to the front with the application.
  explicit QtUserDialogs(TAskForm& askForm, QWidget* mainWindow = nullptr);
  ~QtUserDialogs() override;
  QtUserDialogs(const QtUserDialogs&) = delete;
  QtUserDialogs& operator=(const QtUserDialogs&) = delete;

  void BringToFront() override;
  void Inform(const std::string& text) override;
  void ShowListenError(ListenError error, int port, const SocketFailure& failure) override;
  void ShowMessage(const std::string& text, Closed closed) override;
  void Confirm(const std::string& text, bool offerYesToAll, Answered answered) override;
  void AskDatas(std::vector<AskEntry> entries, Typed typed) override;
  void CloseAll() override;

 private:
  struct Open {
    QPointer<QDialog> dialog;
    QMetaObject::Connection report;
  };

  // Before the dialog shows: report runs once, when it has finished, unless CloseAll comes first.
  void Track(QDialog& dialog, std::function<void()> report);

  TAskForm& AskForm;
  QPointer<QWidget> mainWindow_;
  std::vector<Open> open_;
  bool closedAll_ = false;
};

}  // namespace qm
