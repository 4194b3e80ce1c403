#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "rpc/ask_entry.h"

namespace qm {

class Log;

// The data-entry dialog of an "askDatas" call: one line per entry (its prompt and an
// edit with its value), read back into the entries on closing. There is no cancel.
class TAskForm : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 272;

  explicit TAskForm(Log& log);

  // Shows the entries, at most kMaxAsk, in front but blocking no other window, and returns at
  // once. The dialog closes by OK or by the close box; finished() tells, and TakeEntries then
  // gives the entries with the typed values.
  void ShowEntries(std::vector<AskEntry> entries);
  std::vector<AskEntry> TakeEntries() { return std::exchange(entries_, {}); }

  // The lines stand in it; it scrolls them only when they are taller than the screen. Made
  // before OK, so that screen readers meet the entries first, as the keyboard does.
  QScrollArea Lines;
  QPushButton Button1;  // "OK"
  // An entry's prompt and edit, counted from 1 like the entries' lines; 0 stays empty.
  std::array<QLabel*, kMaxAsk + 1> LabelCtrl{};
  std::array<QLineEdit*, kMaxAsk + 1> EditCtrl{};

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormShow();
  void FormClose();
  // Places the lines built, the OK button and the dialog's size for the widest prompt and
  // the height of the screen.
  void LayOutLines();
  // Return in entry i: the next entry, or OK after the last.
  void ReturnIn(int i);

  Log& log_;
  std::vector<AskEntry> entries_;
  // What FormShow built; FormClose reads back exactly these, whatever the list holds then.
  int linesBuilt_ = 0;
  bool linesShown_ = false;
  std::array<std::string, kMaxAsk + 1> shownValue_;
};

}  // namespace qm
