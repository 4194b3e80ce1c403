#include "ui/u_ask.h"

#include <QKeyEvent>
#include <algorithm>

#include "quota/qt/dialog_run.h"

namespace qm {

namespace {

int LabelTop(int i) { return 25 * (i - 1) + 12; }
int EditTop(int i) { return 25 * (i - 1) + 8; }

}  // namespace

TAskForm::TAskForm(Log& log) : Button1(QStringLiteral("OK"), this), log_(log) {
  setWindowTitle(QStringLiteral("Bitte Daten eingeben"));
  // Placed once; later shows find the dialog where the user left it.
  move(730, 164);
  resize(kClientWidth, 240);
  Button1.setGeometry(192, 8, 75, 25);
  // Neither Enter nor Escape may end the dialog; only a click on OK or the close box.
  Button1.setAutoDefault(false);
  Button1.setDefault(false);
  connect(&Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TAskForm::ShowModal(TRPCCall& call) {
  call_ = &call;
  WaitForDialog(*this);
  call_ = nullptr;
}

void TAskForm::showEvent(QShowEvent* event) {
  if (!event->spontaneous() && !linesShown_) FormShow();
  QDialog::showEvent(event);
}

void TAskForm::FormShow() {
  const int askAnz = call_ ? call_->AskAnz : 0;
  log_.DebugLine("... Starte AskForm.FormShow  mit   RPC.AskAnz = " + std::to_string(askAnz));
  linesBuilt_ = std::clamp(askAnz, 0, TRPCCall::kMaxAsk);
  for (int i = 1; i <= linesBuilt_; ++i) {
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromStdString(call_->AskLabel[i]));
    label->adjustSize();
    label->move(10, LabelTop(i));
    label->show();
    LabelCtrl[i] = label;

    auto* edit = new QLineEdit(this);
    shownValue_[i] = call_->AskValue[i];
    edit->setText(QString::fromStdString(shownValue_[i]));
    if (IsPasswordName(call_->AskName[i])) {
      edit->setEchoMode(QLineEdit::Password);
      edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
    edit->setGeometry(100, EditTop(i), 80, 23);
    edit->show();
    EditCtrl[i] = edit;
  }
  linesShown_ = true;
  resize(kClientWidth, 25 * linesBuilt_ + 25);
  raise();
  activateWindow();
  log_.DebugLine("... Beende AskForm.FormShow");
}

void TAskForm::FormClose() {
  log_.DebugLine("... Starte AskForm.FormClose");
  for (int i = 1; i <= linesBuilt_; ++i) {
    delete LabelCtrl[i];
    LabelCtrl[i] = nullptr;
    // An untouched edit gives back the bytes it was given, even ones Qt could not show.
    if (call_)
      call_->AskValue[i] = EditCtrl[i]->isModified() ? EditCtrl[i]->text().toStdString() : shownValue_[i];
    delete EditCtrl[i];
    EditCtrl[i] = nullptr;
    shownValue_[i].clear();
  }
  linesBuilt_ = 0;
  linesShown_ = false;
  log_.DebugLine("... Beende AskForm.FormClose");
}

void TAskForm::done(int result) {
  if (linesShown_) FormClose();
  QDialog::done(result);
}

void TAskForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace qm
