#include <QtTest>
#include <string>
#include <vector>

#include "app/log.h"
#include "app/regional.h"
#include "rpc/rpc_call.h"
#include "tests/ui/modal_probe.h"
#include "ui/u_ask.h"

using namespace qm;

namespace {

struct Entry {
  std::string label, name, value;
};

void Fill(TRPCCall& call, const std::vector<Entry>& entries) {
  call.AskAnz = static_cast<std::int32_t>(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    call.AskLabel[i + 1] = entries[i].label;
    call.AskName[i + 1] = entries[i].name;
    call.AskValue[i + 1] = entries[i].value;
  }
}

// The focusable widgets from the first one on, in tab order.
QList<QWidget*> TabChain(QWidget* first) {
  QList<QWidget*> chain;
  QWidget* w = first;
  do {
    if (w->focusPolicy() & Qt::TabFocus) chain.append(w);
    w = w->nextInFocusChain();
  } while (w != first);
  return chain;
}

}  // namespace

class TestAskForm : public QObject {
  Q_OBJECT

  RegionalSettings german = RegionalSettings::German();
  Log log{german};
  std::vector<std::string> debugLines;
  TRPCCall call{log};

 private Q_SLOTS:
  void init() {
    log.Configure(true, {});
    debugLines.clear();
    log.BindWindow([this](std::string_view line) { debugLines.emplace_back(line); });
    call.Clear();
  }

  void layoutOfTwoEntriesAndWhatIsTyped() {
    TAskForm form(log);
    Fill(call, {{"Benutzer", "user", "max"}, {"Kennwort", "password", ""}});
    test::OnNextWindow<TAskForm>([](TAskForm& shown) {
      QCOMPARE(shown.pos(), QPoint(730, 164));
      QCOMPARE(shown.size(), QSize(272, 75));
      QCOMPARE(shown.Button1.geometry(), QRect(192, 8, 75, 25));
      QCOMPARE(shown.Button1.text(), QStringLiteral("OK"));
      QCOMPARE(shown.LabelCtrl[1]->pos(), QPoint(10, 12));
      QCOMPARE(shown.LabelCtrl[2]->pos(), QPoint(10, 37));
      QCOMPARE(shown.EditCtrl[1]->geometry(), QRect(100, 8, 80, 23));
      QCOMPARE(shown.EditCtrl[2]->geometry(), QRect(100, 33, 80, 23));
      QCOMPARE(shown.LabelCtrl[2]->text(), QStringLiteral("Kennwort"));
      QCOMPARE(shown.EditCtrl[1]->text(), QStringLiteral("max"));
      QCOMPARE(TabChain(&shown.Button1),
               (QList<QWidget*>{&shown.Button1, shown.EditCtrl[1], shown.EditCtrl[2]}));
      QTest::keyClicks(shown.EditCtrl[1], QStringLiteral(" M"));
      QTest::sendKeyEvent(QTest::Click, shown.EditCtrl[1], Qt::Key_unknown, QStringLiteral("ü"),
                          Qt::NoModifier);
      QTest::keyClicks(shown.EditCtrl[2], QStringLiteral("geh eim"));
      QCOMPARE(shown.EditCtrl[2]->displayText(), QStringLiteral("*******"));
      shown.Button1.click();
    });
    form.ShowModal(call);
    QVERIFY(!form.isVisible());
    QCOMPARE(call.AskValue[1], std::string("max Mü"));
    QCOMPARE(call.AskValue[2], std::string("geh eim"));
  }

  void passwordMask_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("masked");
    QTest::newRow("exactly password is masked") << QStringLiteral("password") << true;
    QTest::newRow("a capital letter is plain") << QStringLiteral("Password") << false;
    QTest::newRow("all capitals are plain") << QStringLiteral("PASSWORD") << false;
    QTest::newRow("one letter more is plain") << QStringLiteral("passwords") << false;
    QTest::newRow("one letter other is plain") << QStringLiteral("passwort") << false;
    QTest::newRow("a blank behind is plain") << QStringLiteral("password ") << false;
    QTest::newRow("a blank before is plain") << QStringLiteral(" password") << false;
  }
  void passwordMask() {
    QFETCH(QString, name);
    QFETCH(bool, masked);
    TAskForm form(log);
    Fill(call, {{"Eingabe", name.toStdString(), "abc"}});
    test::OnNextWindow<TAskForm>([masked](TAskForm& shown) {
      QLineEdit& edit = *shown.EditCtrl[1];
      QCOMPARE(edit.echoMode(), masked ? QLineEdit::Password : QLineEdit::Normal);
      QCOMPARE(edit.displayText(), masked ? QStringLiteral("***") : QStringLiteral("abc"));
      shown.Button1.click();
    });
    form.ShowModal(call);
    QCOMPARE(call.AskValue[1], std::string("abc"));
  }

  void closeBoxWritesBackLikeOk() {
    TAskForm form(log);
    Fill(call, {{"A", "a", "weg"}, {"B", "b", "\xff bleibt \xfe"}, {"C", "c", "x"}});
    test::OnNextWindow<TAskForm>([](TAskForm& shown) {
      shown.EditCtrl[1]->selectAll();
      QTest::keyClick(shown.EditCtrl[1], Qt::Key_Delete);
      QTest::keyClicks(shown.EditCtrl[3], QStringLiteral("  "));
      shown.close();
    });
    form.ShowModal(call);
    QVERIFY(!form.isVisible());
    QCOMPARE(call.AskValue[1], std::string());
    // Untouched bytes come back as they came, even those that are no UTF-8.
    QCOMPARE(call.AskValue[2], std::string("\xff bleibt \xfe"));
    QCOMPARE(call.AskValue[3], std::string("x  "));
  }

  void neitherEscapeNorEnterCloses() {
    TAskForm form(log);
    Fill(call, {{"A", "a", "1"}});
    bool stayedOpen = false;
    test::OnNextWindow<TAskForm>([&stayedOpen](TAskForm& shown) {
      QTest::keyClick(&shown, Qt::Key_Escape);
      // A closed dialog has freed its lines; stop before touching them.
      if (!shown.isVisible()) return;
      QTest::keyClick(shown.EditCtrl[1], Qt::Key_Return);
      QTest::keyClick(&shown.Button1, Qt::Key_Enter);
      QApplication::processEvents();
      stayedOpen = shown.isVisible();
      shown.Button1.click();
    });
    form.ShowModal(call);
    QVERIFY(stayedOpen);
    QVERIFY(!form.Button1.isDefault());
    QVERIFY(!form.Button1.autoDefault());
  }

  void noEntries() {
    TAskForm form(log);
    call.AskAnz = 0;
    call.AskValue[1] = "unberührt";
    test::OnNextWindow<TAskForm>([](TAskForm& shown) {
      QCOMPARE(shown.height(), 25);
      QVERIFY(shown.findChildren<QLineEdit*>().isEmpty());
      QVERIFY(shown.findChildren<QLabel*>().isEmpty());
      shown.Button1.click();
    });
    form.ShowModal(call);
    QCOMPARE(call.AskValue[1], std::string("unberührt"));
  }

  void secondCallShowsOnlyItsOwnLines() {
    TAskForm form(log);
    Fill(call, {{"A", "a", "1"}, {"B", "b", "2"}, {"C", "c", "3"}});
    test::OnNextWindow<TAskForm>([](TAskForm& shown) { shown.Button1.click(); });
    form.ShowModal(call);
    QVERIFY(form.findChildren<QLineEdit*>().isEmpty());
    QVERIFY(form.findChildren<QLabel*>().isEmpty());

    form.move(300, 200);  // where the user left it
    TRPCCall second(log);
    Fill(second, {{"Z", "z", "9"}});
    test::OnNextWindow<TAskForm>([](TAskForm& shown) {
      QCOMPARE(shown.pos(), QPoint(300, 200));
      QCOMPARE(shown.height(), 50);
      QCOMPARE(shown.findChildren<QLineEdit*>().size(), 1);
      QCOMPARE(shown.findChildren<QLabel*>().size(), 1);
      QCOMPARE(shown.EditCtrl[1]->geometry(), QRect(100, 8, 80, 23));
      QCOMPARE(shown.LabelCtrl[1]->text(), QStringLiteral("Z"));
      shown.Button1.click();
    });
    form.ShowModal(second);
    QCOMPARE(second.AskValue[1], std::string("9"));
  }

  void readsBackExactlyTheLinesItBuilt() {
    TAskForm form(log);
    Fill(call, {{"A", "a", "1"}, {"B", "b", "2"}});
    call.AskValue[3] = "fremd";
    test::OnNextWindow<TAskForm>([this](TAskForm& shown) {
      call.AskAnz = 100;  // the record changes while the dialog is open
      QTest::keyClicks(shown.EditCtrl[2], QStringLiteral("x"));
      shown.Button1.click();
    });
    form.ShowModal(call);
    QCOMPARE(call.AskValue[2], std::string("2x"));
    QCOMPARE(call.AskValue[3], std::string("fremd"));
  }

  void neverMoreLinesThanTheArraysHold() {
    TAskForm form(log);
    call.AskAnz = 150;
    test::OnNextWindow<TAskForm>([](TAskForm& shown) {
      QCOMPARE(shown.findChildren<QLineEdit*>().size(), TRPCCall::kMaxAsk);
      QCOMPARE(shown.height(), 25 * TRPCCall::kMaxAsk + 25);
      shown.Button1.click();
    });
    form.ShowModal(call);
    QVERIFY(form.findChildren<QLineEdit*>().isEmpty());
  }

  void debugLinesAndNoTypedSecret() {
    TAskForm form(log);
    Fill(call, {{"Benutzer", "user", "max"}, {"Kennwort", "password", ""}});
    test::OnNextWindow<TAskForm>([](TAskForm& shown) {
      QTest::keyClicks(shown.EditCtrl[2], QStringLiteral("Geheim42"));
      shown.Button1.click();
    });
    form.ShowModal(call);
    const std::vector<std::string> expected{"... Starte AskForm.FormShow  mit   RPC.AskAnz = 2",
                                            "... Beende AskForm.FormShow", "... Starte AskForm.FormClose",
                                            "... Beende AskForm.FormClose"};
    QCOMPARE(debugLines, expected);

    log.Configure(false, {});
    debugLines.clear();
    test::OnNextWindow<TAskForm>([](TAskForm& shown) { shown.Button1.click(); });
    form.ShowModal(call);
    QVERIFY(debugLines.empty());
  }
};

QTEST_MAIN(TestAskForm)
#include "test_u_ask.moc"
