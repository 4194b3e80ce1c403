#include "ui/u_ask.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "base/log.h"
#include "ui/screen_place.h"
#include "ui/show_in_front.h"

namespace qm {

namespace {

constexpr int kLabelLeft = 10;
constexpr int kEditLeft = 100;
constexpr int kButtonLeft = 192;
constexpr int kLinePitch = 25;
// The prompts' column as designed: from the labels' left edge to the edits'.
constexpr int kPromptColumn = kEditLeft - kLabelLeft;
// More than any screen shows in one line; keeps measuring a huge prompt cheap.
constexpr qsizetype kMaxPromptChars = 1000;
// Below lines that scroll: OK with 8 pixels above and below it.
constexpr int kButtonRow = 8 + 25 + 8;

int LabelTop(int i) { return kLinePitch * (i - 1) + 12; }
int EditTop(int i) { return kLinePitch * (i - 1) + 8; }

// Both ends of a prompt longer than that: its middle is shortened on the screen anyway.
QString Capped(const QString& prompt) {
  if (prompt.size() <= kMaxPromptChars) return prompt;
  return prompt.left(kMaxPromptChars / 2) + QChar(0x2026) + prompt.right(kMaxPromptChars / 2 - 1);
}

// A label with a buddy reads "&" as the mark of a shortcut key; the prompt shows it as it is.
QString WithoutShortcut(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace

TAskForm::TAskForm(Log& log) : Lines(this), Button1(QStringLiteral("OK"), this), log_(log) {
  setWindowTitle(QStringLiteral("Bitte Daten eingeben"));
  // Placed once; later shows find the dialog where the user left it.
  move(730, 164);
  resize(kClientWidth, 240);
  Button1.setGeometry(kButtonLeft, 8, 75, 25);
  // Neither Enter nor Escape may end the dialog; only a click on OK, Return in the last entry
  // or the close box.
  Button1.setAutoDefault(false);
  Button1.setDefault(false);
  connect(&Button1, &QPushButton::clicked, this, &QDialog::accept);
  // Without a frame of its own the lines keep their designed places in the dialog.
  Lines.setFrameShape(QFrame::NoFrame);
  Lines.setFocusPolicy(Qt::NoFocus);
  Lines.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Lines.setWidgetResizable(false);
  Lines.setWidget(new QWidget);
  Lines.widget()->setAutoFillBackground(false);
  Lines.viewport()->setAutoFillBackground(false);
}

void TAskForm::ShowEntries(std::vector<AskEntry> entries) {
  entries_ = std::move(entries);
  ShowInFront(*this);
}

void TAskForm::showEvent(QShowEvent* event) {
  if (!event->spontaneous() && !linesShown_) FormShow();
  QDialog::showEvent(event);
}

void TAskForm::FormShow() {
  const std::size_t askAnz = entries_.size();
  log_.DebugLine("... Starte AskForm.FormShow  mit   RPC.AskAnz = " + std::to_string(askAnz));
  linesBuilt_ = static_cast<int>(std::min<std::size_t>(askAnz, kMaxAsk));
  QWidget* lines = Lines.widget();
  QWidget* previous = nullptr;
  for (int i = 1; i <= linesBuilt_; ++i) {
    const AskEntry& entry = entries_[i - 1];
    auto* label = new QLabel(lines);
    label->setTextFormat(Qt::PlainText);
    LabelCtrl[i] = label;

    auto* edit = new QLineEdit(lines);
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
    connect(edit, &QLineEdit::returnPressed, this, [this, i] { ReturnIn(i); });
    // What is typed at once goes into the first entry; Tab runs down the entries, then to OK.
    if (previous != nullptr) setTabOrder(previous, edit);
    previous = edit;
  }
  if (previous != nullptr) setTabOrder(previous, &Button1);
  LayOutLines();
  linesShown_ = true;
  KeepInLandingArea(*this);
  // Given as Tab gives it: the value selected, as in every entry that Tab or Return reaches.
  (linesBuilt_ > 0 ? static_cast<QWidget*>(EditCtrl[1]) : &Button1)->setFocus(Qt::TabFocusReason);
  raise();
  activateWindow();
  log_.DebugLine("... Beende AskForm.FormShow");
}

void TAskForm::LayOutLines() {
  const QRect area = LandingArea(*this);
  const QSize frame = OuterSize(*this) - size();
  const int linesHeight = kLinePitch * linesBuilt_ + kLinePitch;
  const bool scrolls = linesHeight > area.height() - frame.height();
  const int bar = scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &Lines) : 0;
  // As wide as the widest prompt, so that no edit covers one; never so wide that OK leaves the screen.
  const int widestShown =
      std::max(kPromptColumn, area.width() - frame.width() - (kClientWidth - kPromptColumn) - bar);
  int column = kPromptColumn;
  for (int i = 1; i <= linesBuilt_; ++i) {
    QLabel& label = *LabelCtrl[i];
    const QString prompt = Capped(QString::fromStdString(entries_[i - 1].label));
    // Measured in the font the label will be drawn in.
    label.ensurePolished();
    label.setText(WithoutShortcut(prompt));
    label.adjustSize();
    if (label.width() > widestShown) {
      // Shortened in the middle: prompts that differ only at their ends ("... Nummer 17") stay apart.
      label.setText(WithoutShortcut(label.fontMetrics().elidedText(prompt, Qt::ElideMiddle, widestShown)));
      label.adjustSize();
      label.setToolTip(prompt);
      label.setAccessibleName(prompt);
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
  const int linesWidth = kButtonLeft + shift;
  Lines.widget()->resize(linesWidth, linesHeight);
  const int width = kClientWidth + shift + bar;
  if (scrolls) {
    // Taller than the screen: the lines scroll, and OK stays in reach below them.
    const int height = area.height() - frame.height();
    Lines.setGeometry(0, 0, linesWidth + bar, height - kButtonRow);
    Button1.setGeometry(width - (kClientWidth - kButtonLeft), height - kButtonRow + 8, 75, 25);
    resize(width, height);
  } else {
    Lines.setGeometry(0, 0, linesWidth, linesHeight);
    Button1.setGeometry(kButtonLeft + shift, 8, 75, 25);
    resize(width, linesHeight);
  }
  Lines.verticalScrollBar()->setValue(0);
}

void TAskForm::ReturnIn(int i) {
  if (i >= linesBuilt_) {
    // Closing frees this very edit, which Qt still uses once its Return signal is back: the
    // dialog closes when the key is handled, and once, however often Return came.
    const auto acceptOnce = [this] {
      if (linesShown_) accept();
    };
    QMetaObject::invokeMethod(this, acceptOnce, Qt::QueuedConnection);
    return;
  }
  // As Tab would: the next entry, its value selected, scrolled into view.
  EditCtrl[i + 1]->setFocus(Qt::TabFocusReason);
  Lines.ensureWidgetVisible(EditCtrl[i + 1]);
}

void TAskForm::FormClose() {
  log_.DebugLine("... Starte AskForm.FormClose");
  for (int i = 1; i <= linesBuilt_; ++i) {
    delete LabelCtrl[i];
    LabelCtrl[i] = nullptr;
    // An untouched edit gives back the bytes it was given, even ones Qt could not show.
    if (static_cast<std::size_t>(i) <= entries_.size()) {
      entries_[i - 1].value = EditCtrl[i]->isModified() ? EditCtrl[i]->text().toStdString() : shownValue_[i];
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
