/*
 * Starts the main form with a temporary configuration folder and scripted dialogs, then checks
 * what the user would meet: tray menu, icons, window colour, message box and log file. The Started
 * helper writes the ini file, points the program to its folder and only then runs FormCreate and
 * FormShow. The cases act through menu entries or the quota object and read the outcome from the
 * form or the log. A case that assigns DruckQuota directly must call SetTrayIcon or FormShow
 * itself before it looks at the icon or the colour.
 */
#include <QAction>
#include <QApplication>
#include <QImageWriter>
#include <QMessageBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <fstream>
#include <sstream>

#include "app/qt/main_form.h"
#include "base/regional.h"
#include "tests/support/qt/scripted_dialogs.h"
#include "ui/colors.h"
#include "ui/tray_pictures.h"
#include "ui/u_debug.h"
#include "ui/u_desktop.h"

using qm::TrafficLight;

namespace {

// Binding to port 0 makes the system choose a free port. The probe gives it up on return, so that
// the program can listen on it.
quint16 FreePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// Binary mode keeps the CR LF line ends that the cases compare. A file that does not exist yet
// gives an empty string, so a search in it simply finds nothing.
std::string Slurp(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One started program: a configuration folder, the windows and a scripted user.
struct Started {
  // prepare puts further files into the configuration folder before the start; startupDelay
  // stands in for the start-up timer's three seconds.
  explicit Started(const std::string& ini, const std::function<void(const QTemporaryDir&)>& prepare = {},
                   std::chrono::milliseconds startupDelay = qm::TMainForm1::kStartupDelay)
      : mainForm(regional, log, startupDelay) {
    // The extra files must be in place before FormCreate below, because the form reads its
    // configuration and icon files during the start.
    if (prepare) prepare(dir);
    // The caller's lines follow directly in the [Programm] section, so "debug=1" belongs there
    // until a line such as "[Desktop]" opens another. The stream is a temporary: it is flushed and
    // closed at the end of this statement, before the form reads the file.
    std::ofstream(dir.filePath(QStringLiteral("quotamelder.ini")).toStdString(), std::ios::binary)
        << "[Programm]\r\nClientIP=127.0.0.1\r\nPort=" << FreePort() << "\r\n"
        << ini;
    // The variable holds for the whole process, so each new Started redirects it. It must be set
    // before FormCreate.
    qputenv("QUOTAMELDER_CONFIG_DIR", dir.path().toLocal8Bit());
    mainForm.FormCreate(dialogs, debugForm);
    mainForm.FormShow();
  }
  // The form is closed while the debug window, the dialogs and the folder still exist; the members
  // are destroyed only after this body.
  ~Started() { mainForm.close(); }

  // Counts the three lights one by one: 1 is right while the program runs, 0 once it is closed.
  int VisibleIcons() {
    int visible = 0;
    for (TrafficLight light : {TrafficLight::Gruen, TrafficLight::Gelb, TrafficLight::Rot}) {
      visible += mainForm.Tray().IsVisible(light) ? 1 : 0;
    }
    return visible;
  }
  QStringList VisibleMenu() {
    QStringList texts;
    for (QAction* action : mainForm.Menu().actions()) {
      if (action->isVisible()) texts << action->text();
    }
    return texts;
  }
  // Finds hidden entries too, so a case can check the mark of an entry the user does not see. It
  // gives nullptr when no entry has the text.
  QAction* MenuEntry(const QString& text) {
    for (QAction* action : mainForm.Menu().actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }

  // The order of these members matters: the form takes regional and log, and the debug window
  // takes references from the form. Each is built after what it uses and destroyed before it, with
  // the folder going last.
  QTemporaryDir dir;
  qm::RegionalSettings regional = qm::RegionalSettings::German();
  qm::Log log{regional};
  qm::TMainForm1 mainForm;
  qm::TDebugForm debugForm{mainForm.CurrentSettings(), mainForm.Quota(),
                           [this](TrafficLight light) { mainForm.ShowTrayIcon(light); }, [] {},
                           mainForm.OwnAddress()};
  qm::test::ScriptedDialogs dialogs;
};

}  // namespace

// Each case starts its own program in a fresh folder, so neither settings nor balance carry over
// from one to the next.
class MainFormTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void menuFollowsDebugAndMenue_data() {
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<bool>("desktopChecked");
    QTest::addColumn<bool>("desktopShown");
    const QString about = QStringLiteral("Über Quotamelder");
    const QString balance = QStringLiteral("Leider keine Information verfügbar.");
    QTest::newRow("Debug off and no menu entry: the balance and the about box")
        << QString() << QStringList{balance, about} << false << false;
    QTest::newRow("Menue on adds Desktop Info without its mark")
        << QStringLiteral("[Desktop]\r\nMenue=1\r\n")
        << QStringList{balance, QStringLiteral("Desktop Info"), about} << false << false;
    QTest::newRow("Debug on puts Debug Window and Beenden below the balance")
        << QStringLiteral("debug=1\r\n[Desktop]\r\nMenue=1\r\n")
        << QStringList{balance, QStringLiteral("Debug Window"), QStringLiteral("Beenden"),
                       QStringLiteral("Desktop Info"), about}
        << false << false;
    // Menue is not set here, so the entry stays out of the visible menu, yet it must carry its
    // mark.
    QTest::newRow("Info 1 shows the window and marks the hidden entry")
        << QStringLiteral("[Desktop]\r\nInfo=1\r\n") << QStringList{balance, about} << true << true;
    QTest::newRow("Info 2 shows nothing at start")
        << QStringLiteral("[Desktop]\r\nInfo=2\r\n") << QStringList{balance, about} << false << false;
  }
  void menuFollowsDebugAndMenue() {
    QFETCH(QString, ini);
    QFETCH(QStringList, visible);
    QFETCH(bool, desktopChecked);
    QFETCH(bool, desktopShown);
    Started program(ini.toStdString());
    QCOMPARE(program.VisibleMenu(), visible);
    QCOMPARE(program.MenuEntry(QStringLiteral("Desktop Info"))->isChecked(), desktopChecked);
    // Offscreen has no tray, so the desktop window stands in for it: test the mark's rule only.
    if (QSystemTrayIcon::isSystemTrayAvailable())
      QCOMPARE(program.mainForm.Desktop().isVisible(), desktopShown);
    // FormShow has run during the start, but the main window itself must stay hidden.
    QVERIFY(!program.mainForm.isVisible());
  }

  void balanceEntryFollowsEveryChangeAndOpensTheBox() {
    QTemporaryDir files;
    const QString balanceFile = files.filePath(QStringLiteral("balance.txt"));
    // The file writes the amount with a point, the menu shows it with the German comma.
    std::ofstream(balanceFile.toStdString()) << "Account balance : 20.00\n";
    Started program("Balance Datei=" + balanceFile.toStdString() + "\r\n");
    QAction* entry = program.mainForm.Menu().actions().first();
    QCOMPARE(entry->text(), QStringLiteral("Guthaben: 20,00 Guthabeneinheiten"));
    program.mainForm.Quota().ReadQuotaFromDialog("Derzeit verfügen Sie über 12,34 Guthabeneinheiten.");
    QCOMPARE(entry->text(), QStringLiteral("Guthaben: 12,34 Guthabeneinheiten"));
    // The cost is in hundredths of a unit: 12,34 is held as 1234, and 1234 - 234 = 1000 shows as
    // 10,00.
    program.mainForm.Quota().SubtractConfirmedCost(234);
    QCOMPARE(entry->text(), QStringLiteral("Guthaben: 10,00 Guthabeneinheiten"));
    // This sentence contains no number; its wording alone must set the balance to zero.
    program.mainForm.Quota().ReadQuotaFromDialog("Ihr Druckkontingent ist vollständig aufgebraucht.");
    QCOMPARE(entry->text(), QStringLiteral("Guthaben: 0,00 Guthabeneinheiten"));
    entry->trigger();
    // The form hands out no pointer to the box, so it is looked up among the top-level windows by
    // its object name. nullptr means not open yet, which lets the wait below ask again.
    const auto box = [] {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* open = qobject_cast<QMessageBox*>(window);
        if (open != nullptr && open->isVisible() && open->objectName() == QStringLiteral("ShowQuotaMessage"))
          return open;
      }
      return static_cast<QMessageBox*>(nullptr);
    };
    QTRY_VERIFY(box() != nullptr);
    QCOMPARE(box()->text(), QStringLiteral("Ihr Druckkontingent beträgt:\n\n0,00 Guthabeneinheiten"));
    // Closes the box, so that it does not stay open beyond this case.
    box()->reject();
  }

  void yesToAllShowsInTheMenuUntilTakenBack() {
    Started program("");
    QAction* balance = program.mainForm.Menu().actions().first();
    const QString mode = QStringLiteral("Alle Druckaufträge ohne Nachfrage bestätigen");
    QVERIFY(!program.VisibleMenu().contains(mode));
    QCOMPARE(balance->toolTip(), balance->text());
    program.mainForm.YesToAllGiven();
    QAction* entry = program.MenuEntry(mode);
    QVERIFY(program.VisibleMenu().contains(mode));
    QVERIFY(entry->isChecked());
    QVERIFY(
        balance->toolTip().endsWith(QStringLiteral("Alle Druckaufträge werden ohne Nachfrage bestätigt.")));
    // The entry is checked while the mode is on; triggering it takes the mode back, which hides
    // the entry and shortens the tooltip again.
    entry->trigger();
    QVERIFY(!program.VisibleMenu().contains(mode));
    QCOMPARE(balance->toolTip(), balance->text());
  }

  // The start with Info=1 has the window switched on, so the first trigger turns it off and the
  // second on again. The setting must follow each time: 1, 0, 1.
  void desktopInfoEntrySwitchesTheWindow() {
    Started program("[Desktop]\r\nMenue=1\r\nInfo=1\r\n");
    QAction* entry = program.MenuEntry(QStringLiteral("Desktop Info"));
    entry->trigger();
    QVERIFY(!entry->isChecked());
    QVERIFY(!program.mainForm.Desktop().isVisible());
    QCOMPARE(program.mainForm.CurrentSettings().DesktopInfo, 0);
    entry->trigger();
    QVERIFY(entry->isChecked());
    QVERIFY(program.mainForm.Desktop().isVisible());
    QCOMPARE(program.mainForm.CurrentSettings().DesktopInfo, 1);
  }

  void firstMessageShowsTheDesktopWindowWhenInfoIsTwo() {
    Started program("[Desktop]\r\nInfo=2\r\n");
    program.mainForm.FirstShowDialog();
    QVERIFY(program.mainForm.Desktop().isVisible());
    QVERIFY(program.MenuEntry(QStringLiteral("Desktop Info"))->isChecked());
    // With the first message the value 2 has done its work and becomes 1, the same as for a window
    // shown from the start.
    QCOMPARE(program.mainForm.CurrentSettings().DesktopInfo, 1);
  }

  void exactlyOneTrayIconForEveryBalance_data() {
    QTest::addColumn<int>("balance");
    // The light is stored as an int and cast back in the test, so the enum needs no registration
    // as a meta type.
    QTest::addColumn<int>("light");
    QTest::newRow("exhausted") << 0 << int(TrafficLight::Rot);
    QTest::newRow("above the threshold") << 201 << int(TrafficLight::Gruen);
    QTest::newRow("at the threshold") << 200 << int(TrafficLight::Gelb);
    // Only a balance of exactly zero is red. Below zero the light is yellow, like every row here
    // that is neither zero nor above the threshold.
    QTest::newRow("negative") << -350 << int(TrafficLight::Gelb);
    QTest::newRow("no information") << -1000 << int(TrafficLight::Gelb);
  }
  void exactlyOneTrayIconForEveryBalance() {
    QFETCH(int, balance);
    QFETCH(int, light);
    Started program("");
    QVERIFY(program.mainForm.Tray().IsVisible(TrafficLight::Gruen));  // green from the start
    // The three starting balances bring up red, green and yellow in turn, so each row is reached
    // from every light, including its own. An icon left over from the light before would make the
    // count 2.
    for (int from : {0, 5000, 100}) {
      program.mainForm.Quota().DruckQuota = from;
      program.mainForm.SetTrayIcon();
      program.mainForm.Quota().DruckQuota = balance;
      program.mainForm.SetTrayIcon();
      QCOMPARE(program.VisibleIcons(), 1);
      QVERIFY(program.mainForm.Tray().IsVisible(static_cast<TrafficLight>(light)));
    }
  }

  void mainWindowIsGreenAtTheThresholdWhileTheTrayIsYellow() {
    // The colour values are written in the order blue, green, red: $0000FF is pure red, as the
    // check for QColor(0xFF, 0, 0) below shows.
    Started program("[Desktop]\r\ngruen=$008000\r\ngelb=$00FFFF\r\nrot=$0000FF\r\n");
    // At exactly 200 the two rules differ: the window still counts it as enough and is green,
    // while the tray is already yellow. At 150 the window turns yellow as well.
    program.mainForm.Quota().DruckQuota = 200;
    program.mainForm.SetTrayIcon();
    program.mainForm.FormShow();
    QCOMPARE(program.mainForm.palette().color(QPalette::Window), QColor(0, 0x80, 0));
    QVERIFY(program.mainForm.Tray().IsVisible(TrafficLight::Gelb));
    program.mainForm.Quota().DruckQuota = 0;
    program.mainForm.FormShow();
    QCOMPARE(program.mainForm.palette().color(QPalette::Window), QColor(0xFF, 0, 0));
    program.mainForm.Quota().DruckQuota = 150;
    program.mainForm.FormShow();
    QCOMPARE(program.mainForm.palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0));
  }

  void startupLinesReachTheLogInOrderAfterTheTimer() {
    QTemporaryDir files;
    const QString balance = files.filePath(QStringLiteral("balance.txt"));
    std::ofstream(balance.toStdString()) << "Account balance : 12.34\nTotal paid : 1.00\n";
    const QString logFile = files.filePath(QStringLiteral("q.log"));
    Started program("debug=1\r\nlogDatei=" + logFile.toStdString() +
                        "\r\nBalance Datei=" + balance.toStdString() + "\r\n",
                    {}, std::chrono::milliseconds(300));
    // The event loop has not been run by the test since the start, so the lines written by the
    // timer must still be absent here.
    const std::string atStart = Slurp(logFile);
    QVERIFY2(atStart.find("Quotamelder ist gestartet ... Port: ") != std::string::npos, atStart.c_str());
    QVERIFY(atStart.find("Konfig-Datei") == std::string::npos);
    // The balance is loaded during the start already; only the log line about it waits for the
    // timer.
    QCOMPARE(program.mainForm.Quota().DruckQuota, 1234);
    QVERIFY(program.mainForm.Tray().IsVisible(TrafficLight::Gruen));
    QTRY_VERIFY_WITH_TIMEOUT(Slurp(logFile).find("geladen, DruckQuota = 1234") != std::string::npos, 15000);
    const std::string log = Slurp(logFile);
    const auto konfig = log.find(" Konfig-Datei ");
    const auto listen = log.find(" Return-Code von LTCPComponent1.listen = 1\r\n");
    const auto loaded =
        log.find(" Balance-Datei " + balance.toStdString() + " geladen, DruckQuota = 1234\r\n");
    // All three must be found before their positions are compared: npos is the largest value, so a
    // missing last line would otherwise pass as being in order.
    QVERIFY2(konfig != std::string::npos && listen != std::string::npos && loaded != std::string::npos,
             log.c_str());
    QVERIFY(konfig < listen && listen < loaded);
    // The window target got the same lines once it was bound.
    QVERIFY(program.debugForm.Memo1->toPlainText().contains(
        QStringLiteral("Return-Code von LTCPComponent1.listen = 1")));
  }

  void missingBalanceFileIsReportedAndStartUpGoesOn() {
    QTemporaryDir files;
    const QString logFile = files.filePath(QStringLiteral("q.log"));
    Started program("debug=1\r\nlogDatei=" + logFile.toStdString() + "\r\nBalance Datei=/nirgends/b.txt\r\n");
    const std::string text = "Fehler: Die Balance-Datei \r\n/nirgends/b.txt\r\nexistiert nicht!";
    // Comparing the whole list shows that the user is told exactly once. The same text, line
    // breaks included, must also stand in the log.
    QCOMPARE(program.dialogs.informed, std::vector<std::string>{text});
    QVERIFY(Slurp(logFile).find(" " + text + "\r\n") != std::string::npos);
    // After the failed load the balance must count as unknown and not as zero, which would turn
    // the light red.
    QCOMPARE(program.mainForm.Quota().DruckQuota, qm::QuotaUnbekannt);
  }

  void configuredIconFileReplacesTheBuiltInPicture() {
    QImage blue(16, 16, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QTemporaryDir elsewhere;
    const QString absolute = elsewhere.filePath(QStringLiteral("gelb.png"));
    QVERIFY(blue.save(absolute));
    // Names count from the configuration folder only, so an absolute one finds nothing; a
    // Windows icon file is read as the PNG picture is.
    Started program("Icon-Datei-Gruen=gruen.png\r\nIcon-Datei-Gelb=" + absolute.toStdString() +
                        "\r\nIcon-Datei-Rot=rot.ico\r\n",
                    [&blue](const QTemporaryDir& dir) {
                      blue.save(dir.filePath(QStringLiteral("gruen.png")));
                      QImageWriter(dir.filePath(QStringLiteral("rot.ico")), "ico").write(blue);
                    });
    // Reads the pixel in the middle of the 16 x 16 picture, enough to tell the plain blue test
    // image from a built-in one.
    const auto centre = [&program](TrafficLight light) {
      return program.mainForm.Tray().Picture(light).pixmap(16, 16).toImage().pixelColor(8, 8);
    };
    QCOMPARE(centre(TrafficLight::Gruen), QColor(Qt::blue));
    QVERIFY(centre(TrafficLight::Gelb) != QColor(Qt::blue));
    QCOMPARE(centre(TrafficLight::Rot), QColor(Qt::blue));
  }

  void unreadableIconFileIsLoggedAndTheBuiltInPictureStays() {
    QTemporaryDir files;
    const QString logFile = files.filePath(QStringLiteral("q.log"));
    Started program("logDatei=" + logFile.toStdString() + "\r\nIcon-Datei-Gelb=kaputt.ico\r\n",
                    [](const QTemporaryDir& dir) {
                      std::ofstream(dir.filePath(QStringLiteral("kaputt.ico")).toStdString()) << "kein Bild";
                    });
    // The folder in the platform's own form: only its end is compared.
    const std::string log = Slurp(logFile);
    QVERIFY2(log.find(" Hinweis: Die Icon-Datei ") != std::string::npos &&
                 log.find("kaputt.ico ist kein lesbares Bild, das eingebaute Bild bleibt.\r\n") !=
                     std::string::npos,
             log.c_str());
    // Compares the whole picture with the built-in one, since the unreadable file must not leave a
    // blank icon behind.
    QCOMPARE(program.mainForm.Tray().Picture(TrafficLight::Gelb).pixmap(16, 16).toImage(),
             qm::BuiltInTrayIcon(TrafficLight::Gelb).pixmap(16, 16).toImage());
  }

  void closingLogsTheLastLineAndStopsListening() {
    QTemporaryDir files;
    const QString logFile = files.filePath(QStringLiteral("q.log"));
    Started program("logDatei=" + logFile.toStdString() + "\r\n");
    // The destructor of Started calls close() once more, so closing the form twice has to be
    // harmless.
    program.mainForm.close();
    QVERIFY(program.mainForm.Closed());
    const std::string log = Slurp(logFile);
    // The expected ending is 32 characters long, counting the leading space and CR LF. The size is
    // tested first, because log.size() - 32 would wrap around for a shorter log and compare would
    // throw.
    QVERIFY2(log.size() > 32 && log.compare(log.size() - 32, 32, " Quotamelder vom User beendet.\r\n") == 0,
             log.c_str());
    QCOMPARE(program.VisibleIcons(), 0);
  }
};

// Widgets and the tray need a QApplication, which this macro creates; the guiless variant would
// provide only a QCoreApplication.
QTEST_MAIN(MainFormTest)
#include "test_main_form.moc"
