#include "ui/qt_user_dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "quota/qt/dialog_run.h"
#include "quota/qt/message_box.h"

namespace qm {

QtUserDialogs::QtUserDialogs(TAskForm& askForm, QWidget* mainWindow)
    : AskForm(askForm), mainWindow_(mainWindow) {}

template <typename Run>
bool QtUserDialogs::RunDialog(QDialog& dialog, Run run) {
  if (closedAll_) return false;
  open_.emplace_back(&dialog);
  run();
  open_.erase(std::remove(open_.begin(), open_.end(), QPointer<QDialog>(&dialog)), open_.end());
  return !closedAll_;
}

void QtUserDialogs::BringToFront() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && window->isMinimized()) window->showNormal();
  }
  if (mainWindow_ && mainWindow_->isVisible()) {
    mainWindow_->raise();
    mainWindow_->activateWindow();
  }
}

void QtUserDialogs::ShowMessage(const std::string& text) {
  QMessageBox box;
  SetUpPlainMessage(box, text);
  RunDialog(box, [&box] { WaitForDialog(box); });
}

UserDialogs::Answer QtUserDialogs::Confirm(const std::string& text, bool offerYesToAll) {
  QMessageBox box;
  box.setWindowTitle(ProgramTitle());
  box.setIcon(QMessageBox::Question);
  SetMessageText(box, text);
  QPushButton* yes = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
  QPushButton* cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  QPushButton* yesToAll =
      offerYesToAll ? box.addButton(QStringLiteral("Ja, alle"), QMessageBox::YesRole) : nullptr;
  if (yesToAll != nullptr) {
    yesToAll->setToolTip(
        QStringLiteral("Druckt diesen und bestätigt alle weiteren Druckaufträge ohne Nachfrage, "
                       "bis das Programm endet. Das Menü im Infobereich nimmt das zurück."));
  }
  box.setDefaultButton(yes);
  // Escape and the close box both answer Cancel.
  box.setEscapeButton(cancel);
  if (!RunDialog(box, [&box] { WaitForDialog(box); })) return Answer::None;
  QAbstractButton* chosen = box.clickedButton();
  if (chosen == yes) return Answer::Yes;
  if (chosen != nullptr && chosen == yesToAll) return Answer::YesToAll;
  if (chosen == cancel) return Answer::Cancel;
  return Answer::None;
}

void QtUserDialogs::AskDatas(std::vector<AskEntry>& entries) {
  RunDialog(AskForm, [this, &entries] { AskForm.ShowModal(entries); });
}

void QtUserDialogs::CloseAll() {
  closedAll_ = true;
  // Copied: ending a dialog may run code that touches the list.
  const std::vector<QPointer<QDialog>> open = open_;
  for (const QPointer<QDialog>& dialog : open) {
    if (dialog) dialog->done(QDialog::Rejected);
  }
}

}  // namespace qm
