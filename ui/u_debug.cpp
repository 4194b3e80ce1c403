#include "ui/u_debug.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>

#include "base/address.h"
#include "base/base64.h"
#include "base/text.h"
#include "base/text_file.h"
#include "base/version.h"
#include "ui/colors.h"
#include "ui/debug_texts.h"
#include "ui/message_box.h"
#include "ui/screen_place.h"
#include "ui/skip_taskbar.h"

namespace qm {

namespace {

// Passes the length along, as a string_view need not end in a NUL; bytes that are not valid UTF-8
// show as replacement characters.
QString FromBytes(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The referenced objects must outlive the form. Without given prompts the form owns a QtPrompts,
// and prompts_ refers to it; that works only because ownPrompts_ is declared before prompts_ and
// so is initialised first.
TDebugForm::TDebugForm(Settings& settings, QuotaTracker& druckQuota, TrayIconFn showTrayIcon,
                       std::function<void()> showAbout, LocalAddress& ownAddress, Prompts* prompts,
                       MemoLimits memoLimits)
    : QWidget(nullptr, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint),
      settings_(settings),
      quota_(druckQuota),
      ownAddress_(ownAddress),
      showTrayIcon_(std::move(showTrayIcon)),
      showAbout_(std::move(showAbout)),
      ownPrompts_(prompts ? nullptr : std::make_unique<QtPrompts>()),
      prompts_(prompts ? *prompts : *ownPrompts_),
      memoLimits_(memoLimits) {
  setWindowTitle(QStringLiteral("Debug"));
  setFixedSize(642, 572);
  // Created in the designed tab order; the geometry says where each one stands.
  Edit1 = MakeEdit(QStringLiteral("Edit1"), 8, 8, QStringLiteral("Hallo"));
  Edit2 = MakeEdit(QStringLiteral("Edit2"), 296, 8, QString());
  Edit3 = MakeEdit(QStringLiteral("Edit3"), 8, 40, QStringLiteral("MTIz"));
  Edit4 = MakeEdit(QStringLiteral("Edit4"), 296, 40, QString());
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(8, 72, 472, 496);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Qt itself drops the oldest lines beyond this count; BoundMemo sees to the characters.
  Memo1->setMaximumBlockCount(memoLimits_.lines);
  // The settings lines line up their 18-character labels.
  Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // The buttons in the designed tab order, which is the order of their numbers.
  struct ButtonDesign {
    const char* name;
    int left;
    int top;
    int width;
    const char* caption;
    void (TDebugForm::*click)();
  };
  static constexpr ButtonDesign kButtons[] = {
      {"Button1", 200, 8, 91, "StrToBase64", &TDebugForm::Button1Click},
      {"Button2", 200, 40, 91, "Base64ToStr", &TDebugForm::Button2Click},
      {"Button3", 488, 74, 152, "Memo Clear", &TDebugForm::Button3Click},
      {"Button4", 488, 136, 152, "zeige Konfig-Datei", &TDebugForm::Button4Click},
      {"Button5", 488, 168, 152, "zeige Balance-Datei", &TDebugForm::Button5Click},
      {"Button6", 532, 8, 40, "Gelb", &TDebugForm::Button6Click},
      {"Button7", 576, 8, 40, "Rot", &TDebugForm::Button7Click},
      {"Button8", 488, 8, 40, "Grün", &TDebugForm::Button8Click},
      {"Button9", 488, 272, 152, "IconFont", &TDebugForm::Button9Click},
      {"Button10", 488, 472, 152, "Show about", &TDebugForm::Button10Click},
      {"Button11", 488, 200, 152, "zeige Konfiguration", &TDebugForm::Button11Click},
      {"Button12", 488, 232, 152, "setze Balance-Daten", &TDebugForm::Button12Click},
      {"Button13", 488, 352, 152, "Ändere DefClientIP", &TDebugForm::Button13Click},
      {"Button14", 488, 440, 152, "Bestimme IP", &TDebugForm::Button14Click},
  };
  // The form is the parent of each button and deletes it. A new button needs only a row in the
  // table and its handler.
  for (const ButtonDesign& design : kButtons) {
    auto* button = new QPushButton(QString::fromUtf8(design.caption), this);
    button->setObjectName(QString::fromUtf8(design.name));
    button->setGeometry(design.left, design.top, design.width, 25);
    connect(button, &QPushButton::clicked, this, design.click);
  }
  Label1 = new QLabel(QStringLiteral("DefClientIP:"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->move(488, 304);
  Label1->adjustSize();
  Label2 = new QLabel(QStringLiteral("x.x.x.x"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  // Keeps Qt from reading the configured address as markup.
  Label2->setTextFormat(Qt::PlainText);
  Label2->move(488, 328);
  Label2->adjustSize();
}

QLineEdit* TDebugForm::MakeEdit(const QString& name, int left, int top, const QString& text) {
  auto* edit = new QLineEdit(text, this);
  edit->setObjectName(name);
  edit->setGeometry(left, top, 184, 27);
  return edit;
}

// The sink holds a bare this, so it must not be called after the form is gone.
Log::Sink TDebugForm::MemoSink() {
  return [this](std::string_view text) { Append(text); };
}

void TDebugForm::Append(std::string_view text) {
  Memo1->appendPlainText(DisplayText(text));
  BoundMemo();
}

// Example with a limit of 100: at 130 characters the excess is 30. With lines starting at 0, 12,
// 25 and 41, the search stops at 41, the first start not below 30, so 41 characters go and 89
// stay. A last line longer than the limit stays whole, and the memo then exceeds it.
void TDebugForm::BoundMemo() {
  QTextDocument* document = Memo1->document();
  const int excess = document->characterCount() - memoLimits_.chars;
  if (excess <= 0) return;
  // Whole lines go, the oldest first; the newest line always stays.
  QTextBlock keep = document->begin();
  while (keep.isValid() && keep.position() < excess && keep != document->lastBlock()) keep = keep.next();
  QTextCursor cursor(document);
  // The cursor starts at 0, so keeping the anchor selects all up to the start of the kept line,
  // including the line break before it.
  cursor.setPosition(keep.position(), QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

void TDebugForm::showEvent(QShowEvent* event) {
  // A spontaneous event comes from the window system, such as a restore; it must not move the
  // window back to its starting place.
  if (!event->spontaneous()) FormShow();
  QWidget::showEvent(event);
}

// Runs at each showing, before the window is mapped, as SkipTaskbarAndPager needs. The address is
// read afresh because the settings may have changed while the window was hidden.
void TDebugForm::FormShow() {
  PlaceInWorkArea(*this, 40, 40);
  ShowClientIP();
  setWindowTitle(QStringLiteral("Debug  -  Version ") + FromBytes(ProgVersion));
  SkipTaskbarAndPager(*this);
}

void TDebugForm::ShowClientIP() {
  Label2->setText(FromBytes(settings_.DefClientIP));
  // No layout sizes this label, so a longer address would be cut off without this.
  Label2->adjustSize();
}

// Encodes the UTF-8 bytes of the text, not its characters: an "ä" goes in as two bytes.
void TDebugForm::Button1Click() { Edit2->setText(FromBytes(StrToBase64(Edit1->text().toStdString()))); }

void TDebugForm::Button2Click() { Edit4->setText(FromBytes(Base64ToStr(Edit3->text().toStdString()))); }

void TDebugForm::Button3Click() { Memo1->clear(); }

// Adds the whole file as one entry. A missing file is reported in a box only when Debug is not 0,
// and a file that cannot be read adds nothing.
void TDebugForm::ShowFile(std::string_view fileKind, const std::string& path) {
  // A folder at the path counts as no file.
  if (!FileExists(path)) {
    if (settings_.Debug != 0) prompts_.Message(MissingFileText(fileKind, path));
    return;
  }
  const TextFile file = ReadTextLines(path);
  if (file.status == TextFileStatus::Ok) Append(file.text);
}

void TDebugForm::Button4Click() { ShowFile("Ini-Datei", settings_.KonfigDateiPfad); }

void TDebugForm::Button5Click() { ShowFile("Balance-Datei", settings_.BDateiPfad); }

// This and the next two only call the icon callback; the quota held in quota_ is not touched here.
void TDebugForm::Button6Click() { showTrayIcon_(TrafficLight::Gelb); }

void TDebugForm::Button7Click() { showTrayIcon_(TrafficLight::Rot); }

void TDebugForm::Button8Click() { showTrayIcon_(TrafficLight::Gruen); }

void TDebugForm::Button9Click() {
  // The palette colour is converted to the platform's number first, so that all three lines can be
  // compared digit by digit.
  const QColor iconFont = QGuiApplication::palette().color(QPalette::WindowText);
  Append("Screen.IconFont.Color: #" + HexColour(PlatformFromColor(iconFont)));
  Append("FontFarbe: #" + HexColour(settings_.FontFarbe));
  Append("clBackground: #" + HexColour(kClBackground));
}

void TDebugForm::Button10Click() { showAbout_(); }

void TDebugForm::Button11Click() {
  for (const std::string& line : ConfigurationLines(settings_, quota_.DruckQuota)) Append(line);
}

void TDebugForm::Button12Click() {
  // Unlike ShowFile, this notes a missing file in the memo, whatever Debug says.
  if (!FileExists(settings_.BDateiPfad)) {
    Append(MissingFileText("Balance-Datei", settings_.BDateiPfad));
    return;
  }
  const TextFile file = ReadTextLines(settings_.BDateiPfad);
  // Parsing is tried only on a file read without error, and the message is built after it, from
  // the quota as it then stands. If either step fails, nothing is added.
  if (file.status == TextFileStatus::Ok && quota_.ParseBalanceText(file.text)) {
    Append(BalanceSetText(settings_.BDateiPfad, quota_.DruckQuota));
  }
}

void TDebugForm::Button13Click() {
  prompts_.InputBox("DefClientIP ändern",
                    "Bitte neue IP x.x.x.x oder Wildcard * eingeben:", settings_.DefClientIP,
                    [self = QPointer<TDebugForm>(this)](std::optional<std::string> entered) {
                      if (self && entered) self->ChangeClientIP(*entered);
                    });
}

void TDebugForm::ChangeClientIP(const std::string& entered) {
  const std::string_view address = Trim(entered);
  if (address == settings_.DefClientIP) return;
  if (address == "*" || ValidIP(address)) {
    // Peers are compared as text: keep the form they arrive in.
    settings_.DefClientIP = address == "*" ? std::string(address) : CanonicalIP(address);
  } else {
    prompts_.Message("Fehler: neue IP ist ungültig");
  }
  ShowClientIP();
}

void TDebugForm::Button14Click() {
  Append(kDashLine);
  Append(LocalIPText(ownAddress_.Text()));
}

}  // namespace qm
