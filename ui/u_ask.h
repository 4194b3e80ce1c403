#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <string>

#include "base/log.h"
#include "rpc/rpc_call.h"

namespace qm {

// The data-entry dialog of an "askDatas" call: one line per entry (its prompt and an
// edit with its value), read back into the call's AskValue on closing. There is no cancel.
class TAskForm : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 272;

  explicit TAskForm(Log& log);

  // Shows the entries 1..AskAnz of the call, in front but blocking no other window; returns
  // when the dialog is closed, by OK or by the close box, with the typed values in AskValue.
  // The call must outlive it.
  void ShowModal(TRPCCall& call);

  QPushButton Button1;
  std::array<QLabel*, TRPCCall::kMaxAsk + 1> LabelCtrl{};
  std::array<QLineEdit*, TRPCCall::kMaxAsk + 1> EditCtrl{};

  // The rule for the masked entry: the name is "password", byte for byte.
  static bool IsPasswordName(const std::string& askName) { return askName == "password"; }

 public Q_SLOTS:
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormShow();
  void FormClose();
  // Places the lines built, the OK button and the dialog's size for the widest prompt.
  void LayOutLines();

  Log& log_;
  TRPCCall* call_ = nullptr;
  // What FormShow built; FormClose reads back exactly these, whatever the record says then.
  int linesBuilt_ = 0;
  bool linesShown_ = false;
  std::array<std::string, TRPCCall::kMaxAsk + 1> shownValue_;
};

}  // namespace qm
