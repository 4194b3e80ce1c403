#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>
#include <memory>
#include <string_view>

#include "base/local_address.h"
#include "base/log.h"
#include "base/settings.h"
#include "quota/quota_tracker.h"
#include "ui/prompts.h"

namespace qm {

// How much Memo1 keeps; beyond it the oldest lines go.
struct MemoLimits {
  int lines = 100000;
  // Besides the line count, the text itself is bounded: a log line can be a whole request.
  int chars = 8 * 1024 * 1024;
};

// The hidden diagnostics window: Memo1 is the log's window target; its buttons are a
// workbench for the helpers, the files, the settings, the tray icon and the address.
class TDebugForm : public QWidget {
  Q_OBJECT

 public:
  using TrayIconFn = std::function<void(TrafficLight)>;

  // settings: DefClientIP is changed here. showTrayIcon shows one light and hides the
  // other two. ownAddress: what "Bestimme IP" shows. prompts: the Qt boxes when none is given.
  TDebugForm(Settings& settings, QuotaTracker& druckQuota, TrayIconFn showTrayIcon,
             std::function<void()> showAbout, LocalAddress& ownAddress, Prompts* prompts = nullptr,
             MemoLimits memoLimits = {});

  // For Log::BindWindow: each text becomes one new last entry of Memo1.
  Log::Sink MemoSink();
  // One new last entry of Memo1; CR LF inside starts a new line.
  void Append(std::string_view text);

  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QLineEdit* Edit4;
  QPlainTextEdit* Memo1;
  // The buttons Button1 to Button14 go by their object names; each runs its ButtonNClick.
  QLabel* Label1;
  QLabel* Label2;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* MakeEdit(const QString& name, int left, int top, const QString& text);
  void BoundMemo();
  void ShowFile(std::string_view fileKind, const std::string& path);
  void ShowClientIP();

  void FormShow();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Button8Click();
  void Button9Click();
  void Button10Click();
  void Button11Click();
  void Button12Click();
  void Button13Click();
  void Button14Click();

  Settings& settings_;
  QuotaTracker& quota_;
  LocalAddress& ownAddress_;
  TrayIconFn showTrayIcon_;
  std::function<void()> showAbout_;
  std::unique_ptr<Prompts> ownPrompts_;
  Prompts& prompts_;
  const MemoLimits memoLimits_;
};

}  // namespace qm
