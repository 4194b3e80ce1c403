/*
 * Opens the dialogs asked for by the print server and passes each answer on through a callback. A
 * dialog with an answer is built, handed to Track and only then shown; its finished signal takes
 * it off open_ and runs the report. Inform and ShowListenError have nothing to report, so their
 * boxes are not tracked. CloseAll sets closedAll_ for good, after which the opening methods return
 * without calling their callbacks.
 */
#include "ui/qt_user_dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <string>
#include <utility>

#include "rpc/listen_error.h"
#include "ui/message_box.h"
#include "ui/show_in_front.h"
#include "ui/window_gone.h"

namespace qm {

namespace {

// Any error other than PortInUse gets the text about ports below 1024. The failure's own text
// follows between the reason and the consequence.
std::string ListenErrorBoxText(ListenError error, int port, const SocketFailure& failure) {
  const std::string portText = "Der Port " + std::to_string(port);
  const std::string reason =
      error == ListenError::PortInUse
          ? portText + " wird schon von einem anderen Programm benutzt."
          : portText + " liegt unter 1024 und darf nur mit Administratorrechten geöffnet werden. " +
                "Bitte in quotamelder.ini einen Port ab 1024 eintragen.";
  return reason + "\r\n\r\n" + failure.Text() +
         "\r\n\r\nDrucküberwachung ist ausgefallen - bitte neu anmelden!";
}

}  // namespace

QtUserDialogs::QtUserDialogs(TAskForm& askForm, QWidget* mainWindow)
    : AskForm(askForm), mainWindow_(mainWindow) {}

// The reports capture this object, so they must be disconnected before it goes.
QtUserDialogs::~QtUserDialogs() { CloseAll(); }

void QtUserDialogs::Track(QDialog& dialog, std::function<void()> report) {
  QDialog* const shown = &dialog;
  // Single-shot because AskForm is the same dialog each time: a lasting connection would run the
  // reports of earlier questions again at every later finish.
  const QMetaObject::Connection connection = QObject::connect(
      shown, &QDialog::finished, shown,
      [this, shown, report = std::move(report)] {
        // The entry goes before the report runs, so a report that opens the next dialog, even
        // AskForm again, does not have its new entry erased with the old one.
        std::erase_if(open_, [shown](const Open& open) { return open.dialog == shown; });
        report();
      },
      Qt::SingleShotConnection);
  open_.push_back({shown, connection});
  // A window that the window system loses (destroyed by another program) ends like its close box.
  CloseWhenWindowGone(dialog);
}

void QtUserDialogs::BringToFront() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // Only minimised windows are restored; windows that are hidden on purpose stay hidden.
    if (window->isVisible() && window->isMinimized()) window->showNormal();
  }
  if (mainWindow_ && mainWindow_->isVisible()) {
    mainWindow_->raise();
    mainWindow_->activateWindow();
  }
}

void QtUserDialogs::Inform(const std::string& text) {
  // An untracked box is not ended by CloseAll; the connection to aboutToQuit made in NewBox ends
  // it.
  if (closedAll_) return;
  QMessageBox& box = NewBox();
  SetUpPlainMessage(box, text);
  ShowInFront(box);
}

void QtUserDialogs::ShowListenError(ListenError error, int port, const SocketFailure& failure) {
  Inform(ListenErrorBoxText(error, port, failure));
}

void QtUserDialogs::ShowMessage(const std::string& text, Closed closed) {
  if (closedAll_) return;
  QMessageBox& box = NewBox();
  SetUpPlainMessage(box, text);
  Track(box, std::move(closed));
  ShowInFront(box);
}

void QtUserDialogs::Confirm(const std::string& text, bool offerYesToAll, Answered answered) {
  if (closedAll_) return;
  QMessageBox& box = NewBox();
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
  Track(box, [box = &box, yes, yesToAll, answered = std::move(answered)] {
    // The close box finishes the box before it counts as a click on the escape button.
    QAbstractButton* chosen = box->clickedButton();
    if (chosen == yes) return answered(Answer::Yes);
    // The null check matters when "Ja, alle" was not offered: yesToAll is then null, and a box
    // closed without a click would otherwise equal it and confirm every further job.
    if (chosen != nullptr && chosen == yesToAll) return answered(Answer::YesToAll);
    answered(Answer::Cancel);
  });
  ShowInFront(box);
}

void QtUserDialogs::AskDatas(std::vector<AskEntry> entries, Typed typed) {
  if (closedAll_) return;
  // The entries are taken back however the form finished; the result code is not looked at.
  // Tracking comes first, so that no finish can go unreported.
  Track(AskForm, [this, typed = std::move(typed)] { typed(AskForm.TakeEntries()); });
  AskForm.ShowEntries(std::move(entries));
}

void QtUserDialogs::CloseAll() {
  // Set before any dialog ends, so that code run by the closing cannot open a new one here.
  closedAll_ = true;
  // Unreported, and from a copy: ending a dialog may run code that touches the list.
  const std::vector<Open> open = std::exchange(open_, {});
  for (const Open& entry : open) {
    // Disconnecting must precede done, which emits finished and would run the report. The pointer
    // is null if the dialog has been deleted meanwhile.
    QObject::disconnect(entry.report);
    if (entry.dialog) entry.dialog->done(QDialog::Rejected);
  }
}

}  // namespace qm
