#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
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

  QLineEdit* Edit1;       // a text for "StrToBase64"
  QLineEdit* Edit2;       // its Base64
  QLineEdit* Edit3;       // a Base64 text for "Base64ToStr"
  QLineEdit* Edit4;       // its decoded text
  QPlainTextEdit* Memo1;  // the log's lines and what the buttons show
  // The buttons Button1 to Button14 go by their object names; each runs its ButtonNClick.
  QLabel* Label1;  // "DefClientIP:"
  QLabel* Label2;  // the print server's address as now served

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* MakeEdit(const QString& name, int left, int top, const QString& text);
  void BoundMemo();
  void ShowFile(std::string_view fileKind, const std::string& path);
  void ShowClientIP();

  void FormShow();
  void Button1Click();   // "StrToBase64"
  void Button2Click();   // "Base64ToStr"
  void Button3Click();   // "Memo Clear"
  void Button4Click();   // "zeige Konfig-Datei"
  void Button5Click();   // "zeige Balance-Datei"
  void Button6Click();   // "Gelb": the yellow light in the tray
  void Button7Click();   // "Rot"
  void Button8Click();   // "Grün"
  void Button9Click();   // "IconFont": the desktop's text colour and the window colours
  void Button10Click();  // "Show about"
  void Button11Click();  // "zeige Konfiguration": the settings as read
  void Button12Click();  // "setze Balance-Daten": the balance file read again
  void Button13Click();  // "Ändere DefClientIP"
  // The rest of Button13Click, once the input box has given a text.
  void ChangeClientIP(const std::string& entered);
  void Button14Click();  // "Bestimme IP": the workstation's own address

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
