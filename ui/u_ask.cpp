#include "ui/u_ask.h"

#include <QKeyEvent>
#include <algorithm>

#include "quota/qt/dialog_run.h"
#include "ui/screen_place.h"

namespace qm {

namespace {

constexpr int kLabelLeft = 10;
constexpr int kEditLeft = 100;
constexpr int kButtonLeft = 192;
// The prompts' column as designed: from the labels' left edge to the edits'.
constexpr int kPromptColumn = kEditLeft - kLabelLeft;
// More than any screen shows in one line; keeps measuring a huge prompt cheap.
constexpr qsizetype kMaxPromptChars = 1000;

int LabelTop(int i) { return 25 * (i - 1) + 12; }
int EditTop(int i) { return 25 * (i - 1) + 8; }

// A label with a buddy reads "&" as the mark of a shortcut key; the prompt shows it as it is.
QString WithoutShortcut(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace

TAskForm::TAskForm(Log& log) : Button1(QStringLiteral("OK"), this), log_(log) {
  setWindowTitle(QStringLiteral("Bitte Daten eingeben"));
  // Placed once; later shows find the dialog where the user left it.
  move(730, 164);
  resize(kClientWidth, 240);
  Button1.setGeometry(kButtonLeft, 8, 75, 25);
  // Neither Enter nor Escape may end the dialog; only a click on OK or the close box.
  Button1.setAutoDefault(false);
  Button1.setDefault(false);
  connect(&Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TAskForm::ShowModal(std::vector<AskEntry>& entries) {
  entries_ = &entries;
  WaitForDialog(*this);
  entries_ = nullptr;
}

void TAskForm::showEvent(QShowEvent* event) {
  if (!event->spontaneous() && !linesShown_) FormShow();
  QDialog::showEvent(event);
}

void TAskForm::FormShow() {
  const std::size_t askAnz = entries_ ? entries_->size() : 0;
  log_.DebugLine("... Starte AskForm.FormShow  mit   RPC.AskAnz = " + std::to_string(askAnz));
  linesBuilt_ = static_cast<int>(std::min<std::size_t>(askAnz, TRPCCall::kMaxAsk));
  for (int i = 1; i <= linesBuilt_; ++i) {
    const AskEntry& entry = (*entries_)[i - 1];
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    LabelCtrl[i] = label;

    auto* edit = new QLineEdit(this);
    // Masked before it holds the value, so that not even the first text is told in the clear.
    if (entry.masked) {
      edit->setEchoMode(QLineEdit::Password);
      edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
    shownValue_[i] = entry.value;
    edit->setText(QString::fromStdString(shownValue_[i]));
    EditCtrl[i] = edit;
    // The buddy makes the prompt the edit's name for screen readers.
    label->setBuddy(edit);
  }
  LayOutLines();
  linesShown_ = true;
  KeepInLandingArea(*this);
  raise();
  activateWindow();
  log_.DebugLine("... Beende AskForm.FormShow");
}

void TAskForm::LayOutLines() {
  // As wide as the widest prompt, so that no edit covers one; never so wide that OK leaves the screen.
  const int widestShown =
      std::max(kPromptColumn, LandingArea(*this).width() - (kClientWidth - kPromptColumn));
  int column = kPromptColumn;
  for (int i = 1; i <= linesBuilt_; ++i) {
    QLabel& label = *LabelCtrl[i];
    const QString prompt = QString::fromStdString((*entries_)[i - 1].label).left(kMaxPromptChars);
    label.setText(WithoutShortcut(prompt));
    label.adjustSize();
    if (label.width() > widestShown) {
      label.setText(WithoutShortcut(label.fontMetrics().elidedText(prompt, Qt::ElideRight, widestShown)));
      label.adjustSize();
      label.setToolTip(prompt);
      EditCtrl[i]->setAccessibleName(prompt);
    }
    column = std::max(column, std::min(label.width(), widestShown));
  }
  const int shift = column - kPromptColumn;
  for (int i = 1; i <= linesBuilt_; ++i) {
    LabelCtrl[i]->move(kLabelLeft, LabelTop(i));
    LabelCtrl[i]->show();
    EditCtrl[i]->setGeometry(kEditLeft + shift, EditTop(i), 80, 23);
    EditCtrl[i]->show();
  }
  Button1.setGeometry(kButtonLeft + shift, 8, 75, 25);
  resize(kClientWidth + shift, 25 * linesBuilt_ + 25);
}

void TAskForm::FormClose() {
  log_.DebugLine("... Starte AskForm.FormClose");
  for (int i = 1; i <= linesBuilt_; ++i) {
    delete LabelCtrl[i];
    LabelCtrl[i] = nullptr;
    // An untouched edit gives back the bytes it was given, even ones Qt could not show.
    if (entries_ && static_cast<std::size_t>(i) <= entries_->size()) {
      (*entries_)[i - 1].value =
          EditCtrl[i]->isModified() ? EditCtrl[i]->text().toStdString() : shownValue_[i];
    }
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
