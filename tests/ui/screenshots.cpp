// Draws every window of qm_ui into the folder given as the first argument.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "base/log.h"
#include "base/regional.h"
#include "base/settings.h"
#include "quota/quota_tracker.h"
#include "rpc/rpc_call.h"
#include "tests/ui/modal_probe.h"
#include "tests/ui/no_view.h"
#include "ui/qt_user_dialogs.h"
#include "ui/show_about.h"
#include "ui/tray_pictures.h"
#include "ui/u_ask.h"
#include "ui/u_debug.h"
#include "ui/u_desktop.h"

using namespace qm;

namespace {

// Pending events run first, so that the layout is settled before the window is grabbed. The ending
// of name decides the image format. A failure is logged and returned, and the caller carries on
// with the next picture.
bool Save(QWidget& window, const QDir& folder, const char* name) {
  QApplication::processEvents();
  const bool saved = window.grab().save(folder.filePath(QString::fromUtf8(name)));
  if (!saved) qWarning("could not save %s", name);
  return saved;
}

// Grabs the next message box, then presses its first button.
void GrabNextBox(const QDir& folder, const char* name, bool& saved) {
  // The lambda runs later, from a timer, so folder and saved must live until the box has closed.
  // If no box appears, saved keeps the value the caller gave it.
  test::OnNextWindow<QMessageBox>([&folder, name, &saved](QMessageBox& box) {
    saved = Save(box, folder, name);
    box.buttons().front()->click();
  });
}

// The three built-in tray pictures on a light and on a dark panel, at the usual panel
// sizes, enlarged three times so that the outline can be seen pixel by pixel.
bool SaveTrayPictures(const QDir& folder) {
  const int sizes[] = {16, 22, 24, 32};
  const int gap = 4;
  const int rowHeight = 40;
  int width = gap;
  // Each size takes three pictures with a gap after each, and one more gap ends the group: 4 + 64
  // + 82 + 88 + 112 = 350 pixels.
  for (int size : sizes) width += 3 * (size + gap) + gap;
  QPixmap sheet(width, 2 * rowHeight);
  QPainter painter(&sheet);
  int top = 0;
  // A new QPixmap has undefined content; the two panel rows of 40 pixels together cover its whole
  // height of 80.
  for (const QColor& panel : {QColor(0xEE, 0xEE, 0xEE), QColor(0x2E, 0x34, 0x36)}) {
    painter.fillRect(0, top, sheet.width(), rowHeight, panel);
    int left = gap;
    for (int size : sizes) {
      for (TrafficLight light : {TrafficLight::Gruen, TrafficLight::Gelb, TrafficLight::Rot}) {
        // Centred in the row: a picture of 16 pixels starts 12 below the row's top, one of 32
        // starts 4 below.
        painter.drawPixmap(left, top + (rowHeight - size) / 2, BuiltInTrayIcon(light).pixmap(size, size));
        left += size + gap;
      }
      left += gap;
    }
    top += rowHeight;
  }
  // The painter has to let go of the sheet before it is scaled. The fast transformation does not
  // smooth, so 350 by 80 becomes 1050 by 240 with every pixel a sharp square of three by three.
  painter.end();
  return sheet.scaled(sheet.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
      .save(folder.filePath(QStringLiteral("trayicons.png")));
}

}  // namespace

// Returns 2 without a folder argument, 1 when a check gathered in ok failed, otherwise 0. The
// results are joined with &=, which does not short-circuit, so one failed picture does not keep
// the later ones from being drawn.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    qWarning("usage: ui_screenshots FOLDER");
    return 2;
  }
  // The folder must exist already: QDir only names it, and saving does not create it.
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  RegionalSettings german = RegionalSettings::German();
  Log log(german);
  log.Configure(true, {});
  test::NoView view;
  QuotaTracker quota(german, view);
  quota.DruckQuota = 1234;
  quota.BWarning = 200;
  Settings settings;
  settings.DefClientIP = "192.168.1.10";
  settings.LTCPPort = 7654;
  settings.BWarning = 200;
  settings.Debug = 1;
  settings.XPos = -10;
  settings.YPos = 10;
  settings.KonfigDateiPfad = "/opt/quotamelder/quotamelder.ini";

  bool ok = SaveTrayPictures(folder);
  TDForm desktop(settings, quota, german, [] {});
  desktop.RefreshQuota();
  desktop.show();
  ok &= Save(desktop, folder, "dform.png");
  {
    // A desktop's larger font: the window grows to its text.
    const QFont designed = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    TDForm large(settings, quota, german, [] {});
    large.RefreshQuota();
    large.show();
    ok &= Save(large, folder, "dform-12pt.png");
    // The font belongs to the whole application; left at 12 points, it would change the windows
    // that follow.
    QApplication::setFont(designed);
  }

  LocalAddress ownAddress([] { return std::string("192.168.1.20"); });
  const auto noLight = [](TrafficLight) {};
  const auto noAbout = [] {};
  TDebugForm debug(settings, quota, noLight, noAbout, ownAddress);
  // Bound before the message below is logged, so that the line has a window to go to.
  log.BindWindow(debug.MemoSink());
  log.LogMsg("Verbindung von 192.168.1.10 angenommen");
  debug.findChild<QPushButton*>(QStringLiteral("Button11"))->click();
  debug.show();
  ok &= Save(debug, folder, "debugform.png");

  TAskForm askForm(log);
  TRPCCall call(log);
  // The entries are filled from index 1, so a count of 2 goes with the indexes 1 and 2.
  call.AskAnz = 2;
  call.AskLabel[1] = "Benutzer";
  call.AskName[1] = "username";
  call.AskValue[1] = "mmuster";
  call.AskLabel[2] = "Kennwort";
  call.AskName[2] = "password";
  bool saved = false;
  // Set up before the form is opened: its timer finds the form while awaitClose runs the event
  // loop.
  test::OnNextWindow<TAskForm>([&](TAskForm& shown) {
    QTest::keyClicks(shown.EditCtrl[2], QStringLiteral("geheim"));
    saved = Save(shown, folder, "askform.png");
    shown.Button1.click();
  });
  QtUserDialogs dialogs(askForm);
  // The dialogs return at once; each report ends one wait here.
  bool closed = false;
  // The limit of 10 seconds lies beyond the 5 after which OnNextWindow ends leftover dialogs, so a
  // missing window fails the run instead of hanging it. closed is cleared again for the next
  // dialog.
  const auto awaitClose = [&closed, &ok] {
    ok &= QTest::qWaitFor([&closed] { return closed; }, 10000);
    closed = false;
  };
  dialogs.AskDatas(AskEntries(call), [&closed](const std::vector<AskEntry>&) { closed = true; });
  awaitClose();
  ok &= saved;

  // Cleared each time, or the success of the previous picture would hide a box that never
  // appeared.
  saved = false;
  GrabNextBox(folder, "confirm.png", saved);
  dialogs.Confirm(
      "Ihr Druckauftrag hat 3 Seiten und wird 0,30 Guthabeneinheiten kosten.\r\n"
      "Sie verfügen über 12,34 Guthabeneinheiten.\r\nSoll gedruckt werden?",
      true, [&closed](UserDialogs::Answer) { closed = true; });
  awaitClose();
  ok &= saved;

  saved = false;
  GrabNextBox(folder, "messagebox.png", saved);
  dialogs.ShowMessage(QuotaMessageText(quota.DruckQuota, german), [&closed] { closed = true; });
  awaitClose();
  ok &= saved;

  // The about box opens without waiting.
  ShowAbout();
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // Other windows are still on screen here, so the cast and the visibility check pick out the
    // message box.
    if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
      ok &= Save(*box, folder, "about.png");
      box->accept();
    }
  }
  return ok ? 0 : 1;
}
