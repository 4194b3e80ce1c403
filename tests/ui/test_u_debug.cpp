/*
 * Drives the debug form through its own buttons, without user or network, and compares what lands
 * in the memo, the labels, the settings and the quota. Before each test row, init resets the
 * shared settings, quota and recorders, deletes the two input files and builds a new form on them.
 * A row then writes files or scripts an answer, clicks a button found by object name and reads the
 * result back. Because the form works on the fixture's own settings and quota, a test can change
 * them after construction, and checks there what a click has changed.
 */
#include <QPushButton>
#include <QTextBlock>
#include <QtTest>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/local_address.h"
#include "base/regional.h"
#include "base/settings.h"
#include "base/version.h"
#include "quota/quota_tracker.h"
#include "tests/ui/no_view.h"
#include "ui/prompts.h"
#include "ui/u_debug.h"

using namespace qm;

namespace {

// Stands in for the dialogs and never waits: InputBox calls entered before it returns, so the
// whole exchange is over when click() comes back and the test can compare at once.
class ScriptedPrompts : public Prompts {
 public:
  std::vector<std::string> messages;
  // Empty means that the user cancelled; an empty string would be an entered text.
  std::optional<std::string> answer;
  std::vector<std::string> asked;  // caption, prompt, value of each input box

  void Message(const std::string& text) override { messages.push_back(text); }
  void InputBox(const std::string& caption, const std::string& prompt, const std::string& value,
                Entered entered) override {
    // The three texts of a box go into one flat list, so a single comparison checks the wording
    // and also that just one box was opened.
    asked.insert(asked.end(), {caption, prompt, value});
    entered(answer);
  }
};

// Binary mode keeps the line ends as given, which the tests with mixed \r, \n and \r\n depend on.
// The stream is a temporary, so the file is flushed and closed before the function returns and the
// form can read it.
void WriteFile(const QString& path, const char* text) {
  std::ofstream(path.toStdString(), std::ios::binary) << text;
}

// Joins with a bare \n because that is how toPlainText separates the memo's lines. An empty last
// element therefore expects one empty line at the end.
QString Lines(std::initializer_list<const char*> lines) {
  QStringList list;
  for (const char* line : lines) list.append(QString::fromUtf8(line));
  return list.join(QLatin1Char('\n'));
}

const char* const kDashes = "--------------------------------------";

}  // namespace

class TestDebugForm : public QObject {
  Q_OBJECT

  RegionalSettings german = RegionalSettings::German();
  test::NoView view;
  // Members are initialised in the order of their declaration, so german and view must stay above
  // quota.
  QuotaTracker quota{german, view};
  Settings settings;
  ScriptedPrompts prompts;
  std::vector<TrafficLight> lights;
  int abouts = 0;
  QTemporaryDir dir;
  // The lookup's answer, fixed: the workstation's own may be slow or empty.
  LocalAddress ownAddress{[] { return std::string("192.0.2.7"); }};
  // Declared last, so it is destroyed first, while the settings, quota, address and prompts it was
  // given still exist.
  std::unique_ptr<TDebugForm> form;

  QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
  QPushButton* Button(const QString& name) { return form->findChild<QPushButton*>(name); }

 private Q_SLOTS:
  // Qt Test runs this before every data row too, not just once for a test function, so rows can't
  // see each other's changes.
  void init() {
    settings = Settings{};
    settings.KonfigDateiPfad = Path("quotamelder.ini").toStdString();
    settings.BDateiPfad = Path("balance.txt").toStdString();
    settings.DefClientIP = "10.1.1.1";
    settings.LTCPPort = 7654;
    settings.BWarning = 200;
    settings.Debug = 1;
    settings.MenueInfo = 1;
    settings.DesktopInfo = 2;
    settings.FontFarbe = 0xFFFFFF;
    quota.DruckQuota = QuotaUnbekannt;
    // Assigned in place, so the object keeps its address: the previous form holds a pointer to it
    // until the new form replaces it below.
    prompts = ScriptedPrompts{};
    lights.clear();
    abouts = 0;
    // The folder is shared by all tests, so files of an earlier row must go, or the tests of
    // missing files would find them. A file that isn't there makes remove return false, which is
    // fine here.
    QFile::remove(Path("quotamelder.ini"));
    QFile::remove(Path("balance.txt"));
    form = std::make_unique<TDebugForm>(
        settings, quota, [this](TrafficLight light) { lights.push_back(light); }, [this] { ++abouts; },
        ownAddress, &prompts);
  }

  void controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    const auto row = [](const char* name, QRect rect, const char* caption) {
      QTest::newRow(name) << QString::fromUtf8(name) << rect << QString::fromUtf8(caption);
    };
    row("Edit1", {8, 8, 184, 27}, "Hallo");
    row("Button1", {200, 8, 91, 25}, "StrToBase64");
    row("Edit2", {296, 8, 184, 27}, "");
    row("Edit3", {8, 40, 184, 27}, "MTIz");
    row("Button2", {200, 40, 91, 25}, "Base64ToStr");
    row("Edit4", {296, 40, 184, 27}, "");
    row("Memo1", {8, 72, 472, 496}, "");
    row("Button8", {488, 8, 40, 25}, "Grün");
    row("Button6", {532, 8, 40, 25}, "Gelb");
    row("Button7", {576, 8, 40, 25}, "Rot");
    row("Button3", {488, 74, 152, 25}, "Memo Clear");
    row("Button4", {488, 136, 152, 25}, "zeige Konfig-Datei");
    row("Button5", {488, 168, 152, 25}, "zeige Balance-Datei");
    row("Button11", {488, 200, 152, 25}, "zeige Konfiguration");
    row("Button12", {488, 232, 152, 25}, "setze Balance-Daten");
    row("Button9", {488, 272, 152, 25}, "IconFont");
    row("Button13", {488, 352, 152, 25}, "Ändere DefClientIP");
    row("Button14", {488, 440, 152, 25}, "Bestimme IP");
    row("Button10", {488, 472, 152, 25}, "Show about");
  }
  void controls() {
    QFETCH(QString, name);
    // findChild goes by object name and gives null when there is none; QVERIFY then leaves the
    // function before the pointer is used.
    QWidget* control = form->findChild<QWidget*>(name);
    QVERIFY(control);
    QTEST(control->geometry(), "geometry");
    QString caption;
    // The three widget classes are unrelated, so at most one of these casts succeeds and the
    // others leave the caption as it is.
    if (auto* button = qobject_cast<QPushButton*>(control)) caption = button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) caption = edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) caption = memo->toPlainText();
    QTEST(caption, "caption");
  }

  void windowAndTabOrder() {
    QCOMPARE(form->size(), QSize(642, 572));
    // Equal minimum and maximum sizes mean that the user can't resize the window.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QCOMPARE(form->windowType(), Qt::Tool);
    QCOMPARE(form->Label1->pos(), QPoint(488, 304));
    QCOMPARE(form->Label2->pos(), QPoint(488, 328));
    QStringList order;
    QWidget* w = form->Edit1;
    // The focus chain is a ring that leads back to Edit1. The test must come at the end of the
    // loop, since the walk also starts there.
    do {
      // The ring also holds widgets that the Tab key skips, so only those that accept Tab focus
      // count for the order.
      if (w->focusPolicy() & Qt::TabFocus) order.append(w->objectName());
      w = w->nextInFocusChain();
    } while (w != form->Edit1);
    const QString expected = QStringLiteral(
        "Edit1 Edit2 Edit3 Edit4 Memo1 Button1 Button2 Button3 Button4 Button5 Button6 Button7 Button8 "
        "Button9 "
        "Button10 Button11 Button12 Button13 Button14");
    QCOMPARE(order, expected.split(QLatin1Char(' ')));
  }

  void everyShowPlacesAndLabels() {
    // Moved away first, so that finding it at 40, 40 proves that showing placed it. The second
    // round repeats this from another spot, with a changed address and with memo text that has to
    // survive closing.
    form->move(300, 300);
    form->show();
    QCOMPARE(form->pos(), QPoint(40, 40));
    QCOMPARE(form->windowTitle(), QStringLiteral("Debug  -  Version ") + QString::fromUtf8(ProgVersion));
    QCOMPARE(form->Label2->text(), QStringLiteral("10.1.1.1"));
    form->Append("bleibt");
    form->close();
    settings.DefClientIP = "*";
    form->move(500, 10);
    form->show();
    QCOMPARE(form->pos(), QPoint(40, 40));
    QCOMPARE(form->Label2->text(), QStringLiteral("*"));
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("bleibt"));
  }

  void base64Buttons() {
    Button(QStringLiteral("Button1"))->click();
    Button(QStringLiteral("Button2"))->click();
    // Hallo has five bytes: the first three give SGFs, the other two give bG8 and one padding
    // sign.
    QCOMPARE(form->Edit2->text(), QStringLiteral("SGFsbG8="));
    QCOMPARE(form->Edit4->text(), QStringLiteral("123"));
    QVERIFY(form->Memo1->toPlainText().isEmpty());
  }

  // Names with @ are placeholders that memoOutput fills in, as the temporary path differs from run
  // to run. A druckQuota of -1000 is the value set by init, so it means that the button left the
  // balance alone.
  void memoOutput_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("filesThere");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<int>("druckQuota");
    // The file ends without a line break and the balance file ends with one, yet both are expected
    // to leave exactly one empty last line.
    QTest::newRow("zeige Konfig-Datei shows the file's lines")
        << QStringLiteral("Button4") << true << Lines({"[Programm]", "debug=1", "port=7654", ""}) << -1000;
    QTest::newRow("zeige Balance-Datei shows the file and sets nothing")
        << QStringLiteral("Button5") << true << Lines({"Account balance : 12.34", "Total paid : 3.00", ""})
        << -1000;
    QTest::newRow("zeige Konfiguration prints the settings in effect")
        << QStringLiteral("Button11") << true
        << Lines({kDashes, "   DefClientIP := 10.1.1.1", "   LTCP-Port   := 7654", "   BWarning    := 200",
                  "   BDateiPfad  := @balance", "   Debug       := 1", "   DebugOrLog  := 1",
                  "   logDateiPfad:= ", "   MenueInfo   := 1", "   DesktopInfo := 2",
                  "   DruckQuota  := -1000", kDashes})
        << -1000;
    // The quota counts hundredths, so 12.34 becomes 1234. The 3.00 in the file's other line must
    // not be taken.
    QTest::newRow("setze Balance-Daten takes the balance")
        << QStringLiteral("Button12") << true
        << Lines({"Balance-Datei @balance gesetzt", "erkannte DruckQuota = 1234"}) << 1234;
    QTest::newRow("setze Balance-Daten without the file says so in the memo")
        << QStringLiteral("Button12") << false
        << Lines({"Fehler, die Balance-Datei ", "@balance", "existiert nicht!"}) << -1000;
    // A colour prints as #00 and eight hex digits, so the 0xFFFFFF from init reads #0000FFFFFF.
    QTest::newRow("IconFont prints three colours")
        << QStringLiteral("Button9") << true
        << Lines({"@iconfont", "FontFarbe: #0000FFFFFF", "clBackground: #0080000001"}) << -1000;
    QTest::newRow("Bestimme IP prints the own address")
        << QStringLiteral("Button14") << true
        << Lines({kDashes, "Die IP(s) des Computers lautet: ", "@localip"}) << -1000;
  }
  void memoOutput() {
    QFETCH(QString, button);
    QFETCH(bool, filesThere);
    QFETCH(QString, memo);
    if (filesThere) {
      // The two files mix \n, \r\n and a lone \r on purpose; each of them has to end a line in the
      // memo.
      WriteFile(Path("quotamelder.ini"), "[Programm]\ndebug=1\r\nport=7654");
      WriteFile(Path("balance.txt"), "Account balance : 12.34\rTotal paid : 3.00\n");
    }
    // Waiting keeps the event loop running until the address is there or the time limit fails the
    // test. Without it, Bestimme IP could be clicked before there is an address to print.
    QTRY_VERIFY(!ownAddress.Text().empty());  // the lookup runs on its own thread
    Button(button)->click();
    QStringList shown = form->Memo1->toPlainText().split(QLatin1Char('\n'));
    memo.replace(QStringLiteral("@balance"), QString::fromStdString(settings.BDateiPfad));
    memo.replace(QStringLiteral("@localip"), QStringLiteral("192.0.2.7"));
    // The first colour isn't fixed by the test, so only its form is checked. The line is then
    // swapped for the placeholder, which lets the exact comparison below cover the rest.
    if (memo.startsWith(QStringLiteral("@iconfont"))) {
      QVERIFY(shown.front().contains(
          QRegularExpression(QStringLiteral("^Screen\\.IconFont\\.Color: #00[0-9A-F]{8}$"))));
      shown.front() = QStringLiteral("@iconfont");
    }
    QCOMPARE(shown.join(QLatin1Char('\n')), memo);
    QTEST(quota.DruckQuota, "druckQuota");
    // Holds for the row without a balance file as well: setze Balance-Daten reports that in the
    // memo, whereas zeige Balance-Datei opens a message box.
    QVERIFY(prompts.messages.empty());
  }

  void missingFilesGiveMessageBoxes_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("kind");
    QTest::newRow("zeige Konfig-Datei") << QStringLiteral("Button4") << QStringLiteral("Ini-Datei");
    QTest::newRow("zeige Balance-Datei") << QStringLiteral("Button5") << QStringLiteral("Balance-Datei");
  }
  void missingFilesGiveMessageBoxes() {
    QFETCH(QString, button);
    QFETCH(QString, kind);
    const std::string path =
        kind == QStringLiteral("Ini-Datei") ? settings.KonfigDateiPfad : settings.BDateiPfad;
    Button(button)->click();
    // A folder is no file either.
    QDir(dir.path()).mkdir(QString::fromStdString(path));
    Button(button)->click();
    const std::string expected =
        "Fehler, die " + kind.toStdString() + " \r\n" + path + "\r\nexistiert nicht!";
    // Two equal entries, one for the missing file and one for the folder of the same name.
    QCOMPARE(prompts.messages, (std::vector<std::string>{expected, expected}));
    QVERIFY(form->Memo1->toPlainText().isEmpty());
    // QFile::remove in init doesn't delete a folder, so a leftover one would block the file of
    // that name in later tests.
    QDir(dir.path()).rmdir(QString::fromStdString(path));
  }

  void balanceFileWithoutBalanceChangesNothing() {
    WriteFile(Path("balance.txt"), "Kein Kontostand hier\n");
    // A known balance unlike the -1000 of init, so a reset to unknown would show up as well as a
    // wrong number.
    quota.DruckQuota = 500;
    Button(QStringLiteral("Button12"))->click();
    QVERIFY(form->Memo1->toPlainText().isEmpty());
    QCOMPARE(quota.DruckQuota, 500);
  }

  void memoClearAndLogLines() {
    Log::Sink sink = form->MemoSink();
    sink("eins\r\nzwei");
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("eins\nzwei"));
    Button(QStringLiteral("Button3"))->click();
    QVERIFY(form->Memo1->toPlainText().isEmpty());
    // After clearing, the next line must stand alone, with no empty line before it.
    sink("drei");
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("drei"));
  }

  void trayAndAboutButtons() {
    for (const char* name : {"Button6", "Button7", "Button8", "Button10"})
      Button(QString::fromUtf8(name))->click();
    // The list checks order and number together: one light for each of the first three clicks, and
    // none from Button10.
    QCOMPARE(lights, (std::vector<TrafficLight>{TrafficLight::Gelb, TrafficLight::Rot, TrafficLight::Gruen}));
    QCOMPARE(abouts, 1);
    QVERIFY(form->Memo1->toPlainText().isEmpty());
  }

  // The form isn't shown here, so Label2 still has its designed x.x.x.x. A row expecting that text
  // proves that the label was not rewritten, while the refused address does rewrite it, with the
  // old value.
  void changeDefClientIP_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("errorShown");
    QTest::addColumn<QString>("label");
    QTest::newRow("the wildcard is taken")
        << false << QStringLiteral("*") << QStringLiteral("*") << false << QStringLiteral("*");
    QTest::newRow("an address with blanks around is trimmed")
        << false << QStringLiteral(" \t10.0.0.5 \r\n") << QStringLiteral("10.0.0.5") << false
        << QStringLiteral("10.0.0.5");
    // The parts are read as decimal, so 010 is 10 and not the octal 8.
    QTest::newRow("leading zeros are dropped, so the peer's text matches")
        << false << QStringLiteral("010.000.000.005") << QStringLiteral("10.0.0.5") << false
        << QStringLiteral("10.0.0.5");
    QTest::newRow("an invalid address is refused")
        << false << QStringLiteral("256.1.1.1") << QStringLiteral("10.1.1.1") << true
        << QStringLiteral("10.1.1.1");
    QTest::newRow("the same address changes nothing")
        << false << QStringLiteral("10.1.1.1") << QStringLiteral("10.1.1.1") << false
        << QStringLiteral("x.x.x.x");
    QTest::newRow("cancel changes nothing")
        << true << QStringLiteral("") << QStringLiteral("10.1.1.1") << false << QStringLiteral("x.x.x.x");
  }
  void changeDefClientIP() {
    QFETCH(bool, cancel);
    QFETCH(QString, entered);
    QFETCH(bool, errorShown);
    // When cancelled, the answer stays empty as init left it, and the row's entered text is not
    // used.
    if (!cancel) prompts.answer = entered.toStdString();
    Button(QStringLiteral("Button13"))->click();
    // The box opens once and offers the current address as its starting value.
    QCOMPARE(prompts.asked,
             (std::vector<std::string>{"DefClientIP ändern",
                                       "Bitte neue IP x.x.x.x oder Wildcard * eingeben:", "10.1.1.1"}));
    QTEST(QString::fromStdString(settings.DefClientIP), "after");
    QCOMPARE(prompts.messages, errorShown ? std::vector<std::string>{"Fehler: neue IP ist ungültig"}
                                          : std::vector<std::string>{});
    QTEST(form->Label2->text(), "label");
  }

  void memoKeepsTheNewestLines() {
    // Small bounds, in the proportions of the program's own, so the memo fills at once.
    const MemoLimits limits{100, 8 * 1024};
    const auto noLight = [](TrafficLight) {};
    const auto noAbout = [] {};
    TDebugForm bounded(settings, quota, noLight, noAbout, ownAddress, &prompts, limits);
    QStringList many;
    for (int i = 1; i <= limits.lines + 50; ++i) many.append(QString::number(i));
    bounded.Append(many.join(QStringLiteral("\r\n")).toStdString());
    QCOMPARE(bounded.Memo1->blockCount(), limits.lines);
    QCOMPARE(bounded.Memo1->document()->firstBlock().text(), QStringLiteral("51"));

    // Long lines are bounded by their size as well.
    const std::string longLine(limits.chars / 8, 'x');
    // Ten lines of 1024 characters make 10240, more than the 8192 allowed, although ten lines are
    // far below the line limit. Only the bound on size can drop text here.
    for (int i = 0; i < 10; ++i) bounded.Append(longLine);
    bounded.Append("letzte");
    QVERIFY(bounded.Memo1->document()->characterCount() <= limits.chars);
    QCOMPARE(bounded.Memo1->document()->lastBlock().text(), QStringLiteral("letzte"));
  }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(TestDebugForm)
#include "test_u_debug.moc"
