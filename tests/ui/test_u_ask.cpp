/*
 * Drives TAskForm from the entries of a call to the values a user typed, checking layout, keys,
 * masking and logging on the way. Fill puts a test's entries into the call and turns them into
 * lines for the dialog; ShowAndAwait shows them, waits for the dialog to close and takes the
 * values back. A handler set beforehand with test::OnNextWindow plays the user and has to close
 * the dialog. Edits and labels are gone once it has closed, so handlers look at them while it is
 * open. The call and the log are shared by the tests and reset by init.
 */
#include <QAccessible>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/regional.h"
#include "rpc/ask_entry.h"
#include "rpc/rpc_call.h"
#include "tests/ui/modal_probe.h"
#include "ui/u_ask.h"
#include "ui/window_position.h"

using namespace qm;

namespace {

struct Entry {
  std::string label, name, value;
};

// The dialog's lines of a call with these entries.
std::vector<AskEntry> Fill(TRPCCall& call, const std::vector<Entry>& entries) {
  call.AskAnz = static_cast<std::int32_t>(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The call's arrays count from 1 and the vector from 0, so entries[0] goes to AskLabel[1].
    call.AskLabel[i + 1] = entries[i].label;
    call.AskName[i + 1] = entries[i].name;
    call.AskValue[i + 1] = entries[i].value;
  }
  return AskEntries(call);
}

// The focusable widgets from the first one on, in tab order.
QList<QWidget*> TabChain(QWidget* first) {
  QList<QWidget*> chain;
  QWidget* w = first;
  // The focus chain is a ring that leads back to its start. The test comes after the first step,
  // as a plain while loop would end before it began.
  do {
    if (w->focusPolicy() & Qt::TabFocus) chain.append(w);
    w = w->nextInFocusChain();
  } while (w != first);
  return chain;
}

// Shows the entries and waits until the dialog has closed, from the test's side: the dialog
// itself returns at once. Gives back the entries with what was typed.
std::vector<AskEntry> ShowAndAwait(TAskForm& form, const std::vector<AskEntry>& entries) {
  bool finished = false;
  // Connected before the dialog is shown, so that its closing cannot be missed.
  const QMetaObject::Connection connection =
      QObject::connect(&form, &QDialog::finished, [&finished] { finished = true; });
  form.ShowEntries(entries);
  const bool closed = QTest::qWaitFor([&finished] { return finished; }, 10000);
  // The lambda refers to a local variable and the form outlives this function, so the connection
  // must not stay.
  QObject::disconnect(connection);
  // After ten seconds a dialog that its handler left open is ended from here, so that a failed
  // check inside a handler does not hang the run.
  if (!closed) test::EndOpenDialogs();
  return form.TakeEntries();
}

// Asks through the accessibility interface, and so gets what a screen reader would be told.
QString AccessibleName(QWidget* widget) {
  return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

}  // namespace

class TestAskForm : public QObject {
  Q_OBJECT

  RegionalSettings german = RegionalSettings::German();
  Log log{german};
  std::vector<std::string> debugLines;
  TRPCCall call{log};

 private Q_SLOTS:
  // Qt Test calls init before each test function and each row of a table. It switches the debug
  // lines on again, which the last test turns off, and empties the call so that no entries of an
  // earlier test remain.
  void init() {
    log.Configure(true, {});
    debugLines.clear();
    // The line comes as a view, so its characters are copied into a string that the test keeps.
    log.BindWindow([this](std::string_view line) { debugLines.emplace_back(line); });
    call.Clear();
  }

  void layoutOfTwoEntriesAndWhatIsTyped() {
    TAskForm form(log);
    std::vector<AskEntry> entries = Fill(call, {{"Benutzer", "user", "max"}, {"Kennwort", "password", ""}});
    test::OnNextWindow<TAskForm>([](TAskForm& shown) {
      // Lines follow each other every 25 pixels: labels at 12 and 37, edits at 8 and 33. The
      // height is 25 for each line plus 25, here 2 * 25 + 25 = 75.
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
      // What is typed at once goes into the first entry; Tab runs down the entries, then to OK.
      QCOMPARE(shown.focusWidget(), shown.EditCtrl[1]);
      QCOMPARE(TabChain(shown.EditCtrl[1]),
               (QList<QWidget*>{shown.EditCtrl[1], shown.EditCtrl[2], &shown.Button1}));
      // Reached as by Tab, its value selected: typing would replace it.
      QVERIFY(shown.EditCtrl[1]->hasSelectedText());
      // End drops the selection and puts the cursor behind "max". Without it the typed text would
      // replace the value instead of making "max Mü".
      QTest::keyClick(shown.EditCtrl[1], Qt::Key_End);
      QTest::keyClicks(shown.EditCtrl[1], QStringLiteral(" M"));
      // Sent with its text and an unknown key code, as the edit inserts the text of the event and
      // needs no key for the letter.
      QTest::sendKeyEvent(QTest::Click, shown.EditCtrl[1], Qt::Key_unknown, QStringLiteral("ü"),
                          Qt::NoModifier);
      QTest::keyClicks(shown.EditCtrl[2], QStringLiteral("geh eim"));
      // Seven characters with the blank, so seven asterisks; the value taken back below is still
      // the plain text.
      QCOMPARE(shown.EditCtrl[2]->displayText(), QStringLiteral("*******"));
      shown.Button1.click();
    });
    entries = ShowAndAwait(form, entries);
    QVERIFY(!form.isVisible());
    QCOMPARE(entries[0].value, std::string("max Mü"));
    QCOMPARE(entries[1].value, std::string("geh eim"));
  }

  void promptColumn_data() {
    QTest::addColumn<QStringList>("prompts");
    QTest::addColumn<bool>("shortened");
    QTest::newRow("prompts that fit keep the designed places")
        << QStringList{QStringLiteral("Benutzer"), QStringLiteral("Kennwort")} << false;
    QTest::newRow("a prompt wider than the column widens it")
        << QStringList{QStringLiteral("Benutzername des Druckkontos an der Schule"),
                       QStringLiteral("Kennwort:")}
        << false;
    QTest::newRow("the widest of several prompts counts")
        << QStringList{QStringLiteral("Benutzername:"), QStringLiteral("Kostenstelle der Abteilung"),
                       QStringLiteral("Kennwort des Druckkontos")}
        << false;
    QTest::newRow("an ampersand is shown, no shortcut key")
        << QStringList{QStringLiteral("Name & Vorname"), QStringLiteral("A&B&&C")} << false;
    QTest::newRow("a prompt wider than the screen is shortened, OK stays on it")
        << QStringList{QStringLiteral("Druckkonto ").repeated(1000)} << true;
    // Each prompt has 442 characters and they differ only in the last one. That is below 1000, so
    // the accessible names are the whole prompts, while the labels must lose their middle.
    QTest::newRow("a prompt is shortened in the middle, so that its end still tells it apart")
        << QStringList{QStringLiteral("Bitte geben Sie hier ").repeated(20) +
                           QStringLiteral("Kennwort für Nummer 17"),
                       QStringLiteral("Bitte geben Sie hier ").repeated(20) +
                           QStringLiteral("Kennwort für Nummer 18")}
        << true;
  }
  void promptColumn() {
    QFETCH(QStringList, prompts);
    QFETCH(bool, shortened);
    TAskForm form(log);
    std::vector<Entry> entries;
    for (const QString& prompt : prompts) entries.push_back({prompt.toStdString(), "name", "value"});
    std::vector<AskEntry> lines = Fill(call, entries);
    test::OnNextWindow<TAskForm>([&prompts, shortened](TAskForm& shown) {
      // The designed column is 90 pixels wide, from the labels at 10 to the edits at 100. A widest
      // label of 150 makes the shift 60: the edits start at 160, OK at 252, and the dialog is 332
      // wide.
      int widest = 90;
      for (int i = 1; i <= prompts.size(); ++i) widest = std::max(widest, shown.LabelCtrl[i]->width());
      const int shift = widest - 90;
      QCOMPARE(shown.size(), QSize(272 + shift, 25 * static_cast<int>(prompts.size()) + 25));
      QVERIFY(shown.frameGeometry().width() <= shown.screen()->availableGeometry().width());
      QCOMPARE(shown.Button1.geometry(), QRect(192 + shift, 8, 75, 25));
      for (int i = 1; i <= prompts.size(); ++i) {
        QLabel& label = *shown.LabelCtrl[i];
        QLineEdit& edit = *shown.EditCtrl[i];
        QCOMPARE(label.pos(), QPoint(10, 25 * (i - 1) + 12));
        QCOMPARE(edit.geometry(), QRect(100 + shift, 25 * (i - 1) + 8, 80, 23));
        // right() is the last pixel inside the label: 99 for one that starts at 10 and is 90 wide,
        // just left of an edit at 100.
        QVERIFY2(label.geometry().right() < edit.x(), qPrintable(prompts[i - 1]));
        // A single ampersand in a label's text would make the next letter a shortcut, so no
        // mnemonic may be found in what the label was given.
        QCOMPARE(QKeySequence::mnemonic(label.text()), QKeySequence());
        // The edit's name, what a screen reader says for it, is the prompt (at most 1000 characters,
        // both its ends).
        const QString& full = prompts[i - 1];
        // 500 characters, the ellipsis and 499 characters make exactly 1000. The row with the
        // repeated "Druckkonto " has 11000 characters and is cut this way.
        const QString prompt = full.size() <= 1000 ? full : full.left(500) + QChar(0x2026) + full.right(499);
        QCOMPARE(AccessibleName(&edit), prompt);
        QCOMPARE(AccessibleName(&label), prompt);
        QCOMPARE(label.text().contains(QChar(0x2026)), shortened);
        QCOMPARE(label.toolTip(), shortened ? prompt : QString());
        if (shortened) {
          QVERIFY2(label.text().startsWith(prompt.left(5)) && label.text().endsWith(prompt.right(5)),
                   qPrintable(label.text()));
        }
      }
      shown.Button1.click();
    });
    lines = ShowAndAwait(form, lines);
  }

  void keptOnTheScreen_data() {
    QTest::addColumn<QPoint>("movedTo");
    QTest::addColumn<QPoint>("shownAt");
    // With its frame the dialog would end at 1500 + 272 + 16 = 1788 and 900 + 75 + 48 = 1023,
    // inside the 1920 x 1080 screen these rows count on.
    QTest::newRow("a place that fits is kept") << QPoint(1500, 900) << QPoint(1500, 900);
    // Without frames from the window system, room for 16 x 48 pixels of frame is kept.
    QTest::newRow("past the right edge: moved left just enough")
        << QPoint(1800, 900) << QPoint(1920 - 272 - 16, 900);
    QTest::newRow("past the bottom edge: moved up just enough")
        << QPoint(300, 1000) << QPoint(300, 1080 - 75 - 48);
    QTest::newRow("above and left of the screen: moved onto it") << QPoint(-500, -40) << QPoint(0, 0);
  }
  void keptOnTheScreen() {
    QFETCH(QPoint, movedTo);
    TAskForm form(log);
    std::vector<AskEntry> entries = Fill(call, {{"Benutzer", "user", ""}, {"Kennwort", "password", ""}});
    form.move(movedTo);  // where the user left it
    QPoint shownAt;
    test::OnNextWindow<TAskForm>([&shownAt](TAskForm& shown) {
      shownAt = shown.frameGeometry().topLeft();
      shown.Button1.click();
    });
    entries = ShowAndAwait(form, entries);
    QTEST(shownAt, "shownAt");
  }

  void insideArea_data() {
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("inside");
    // The area: 640 x 400 at 100, 50, as a second screen or below a panel.
    QTest::newRow("wholly inside stays") << QPoint(200, 60) << QSize(272, 100) << QPoint(200, 60);
    // 468 + 272 = 740 is the area's right edge, 100 + 640, and 350 + 100 = 450 its bottom edge, 50
    // + 400. Touching still counts as inside; the next row is one pixel further and is moved back.
    QTest::newRow("touching the far edges stays") << QPoint(468, 350) << QSize(272, 100) << QPoint(468, 350);
    QTest::newRow("one pixel over the right edge") << QPoint(469, 60) << QSize(272, 100) << QPoint(468, 60);
    QTest::newRow("wholly right and below") << QPoint(730, 464) << QSize(272, 100) << QPoint(468, 350);
    QTest::newRow("left of and above") << QPoint(-300, -20) << QSize(272, 100) << QPoint(100, 50);
    // No place fits here, so the top left corner wins over the far edges, which keeps the
    // beginning of the window in view.
    QTest::newRow("larger than the area keeps its top left corner in it")
        << QPoint(300, 300) << QSize(1000, 1000) << QPoint(100, 50);
    // Adding the width to this left edge would exceed the range of a 32-bit int, so the function
    // must not work out the far edge that way.
    QTest::newRow("far out coordinates do not overflow")
        << QPoint(INT32_MAX - 10, INT32_MIN) << QSize(272, 100) << QPoint(468, 50);
  }
  void insideArea() {
    QFETCH(QPoint, place);
    QFETCH(QSize, size);
    // Plain arithmetic on numbers, with the area given as left, top, width and height, so areas
    // can be tried that the test machine's screen does not have.
    const WindowPlace inside =
        InsideArea({place.x(), place.y()}, size.width(), size.height(), {100, 50, 640, 400});
    QTEST(QPoint(inside.Left, inside.Top), "inside");
  }

  // Only the entry's name decides, compared exactly, with case and blanks counting. The label is
  // the same in all rows.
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
    std::vector<AskEntry> entries = Fill(call, {{"Eingabe", name.toStdString(), "abc"}});
    test::OnNextWindow<TAskForm>([masked](TAskForm& shown) {
      QLineEdit& edit = *shown.EditCtrl[1];
      QCOMPARE(edit.echoMode(), masked ? QLineEdit::Password : QLineEdit::Normal);
      QCOMPARE(edit.displayText(), masked ? QStringLiteral("***") : QStringLiteral("abc"));
      shown.Button1.click();
    });
    entries = ShowAndAwait(form, entries);
    // The mask changes only the display; the value comes back readable in every row.
    QCOMPARE(entries[0].value, std::string("abc"));
  }

  void closeBoxWritesBackLikeOk() {
    TAskForm form(log);
    // One entry is emptied, one left alone and one extended, so that the three cases are told
    // apart after the close box.
    std::vector<AskEntry> entries =
        Fill(call, {{"A", "a", "weg"}, {"B", "b", "\xff bleibt \xfe"}, {"C", "c", "x"}});
    test::OnNextWindow<TAskForm>([](TAskForm& shown) {
      shown.EditCtrl[1]->selectAll();
      QTest::keyClick(shown.EditCtrl[1], Qt::Key_Delete);
      // Blanks at the end belong to the value and must not be trimmed.
      QTest::keyClicks(shown.EditCtrl[3], QStringLiteral("  "));
      shown.close();
    });
    entries = ShowAndAwait(form, entries);
    QVERIFY(!form.isVisible());
    QCOMPARE(entries[0].value, std::string());
    // Untouched bytes come back as they came, even those that are no UTF-8.
    QCOMPARE(entries[1].value, std::string("\xff bleibt \xfe"));
    QCOMPARE(entries[2].value, std::string("x  "));
  }

  void returnMovesOnAndEndsInTheLastEntry() {
    TAskForm form(log);
    std::vector<AskEntry> entries = Fill(call, {{"A", "a", ""}, {"B", "b", "vor"}, {"C", "c", ""}});
    // Stays false if the handler leaves early because Escape closed the dialog, and the check
    // after it then fails.
    bool stayedOpen = false;
    test::OnNextWindow<TAskForm>([&stayedOpen](TAskForm& shown) {
      // Keys come to the active window, as a user's do; Windows activates it a moment after it shows.
      QVERIFY(QTest::qWaitForWindowActive(&shown));
      // Escape must leave the dialog open; a QDialog would by default be rejected by it.
      QTest::keyClick(&shown, Qt::Key_Escape);
      // A closed dialog has freed its lines; stop before touching them.
      if (!shown.isVisible()) return;
      QTest::keyClicks(shown.EditCtrl[1], QStringLiteral("x y"));
      QTest::keyClick(shown.EditCtrl[1], Qt::Key_Return);
      QCOMPARE(shown.focusWidget(), shown.EditCtrl[2]);
      // Reached as by Tab: the value is selected, typing replaces it.
      QTest::keyClicks(shown.EditCtrl[2], QStringLiteral("neu"));
      // Key_Enter is the key on the numeric keypad and has to move on just as Key_Return does.
      QTest::keyClick(shown.EditCtrl[2], Qt::Key_Enter);
      QCOMPARE(shown.focusWidget(), shown.EditCtrl[3]);
      // Return on the OK button must not press it, since Return is meant for going through the
      // entries. The button is therefore neither default nor autoDefault, as checked after
      // closing.
      QTest::keyClick(&shown.Button1, Qt::Key_Return);
      // Lets a close that was only queued take effect before the visibility is read.
      QApplication::processEvents();
      stayedOpen = shown.isVisible();
      QTest::keyClicks(shown.EditCtrl[3], QStringLiteral("z"));
      const QPointer<QLineEdit> last = shown.EditCtrl[3];
      QTest::keyClick(shown.EditCtrl[3], Qt::Key_Return);
      // Qt still uses the edit once its Return is handled: closing frees it only afterwards.
      QVERIFY(last);
    });
    entries = ShowAndAwait(form, entries);
    QVERIFY(stayedOpen);
    QVERIFY(!form.isVisible());
    QVERIFY(!form.Button1.isDefault());
    QVERIFY(!form.Button1.autoDefault());
    QCOMPARE(entries[0].value, std::string("x y"));
    QCOMPARE(entries[1].value, std::string("neu"));
    QCOMPARE(entries[2].value, std::string("z"));
  }

  // With a count of 0 the dialog is just the base height of 25 without lines. The call still holds
  // a value in its first place, which must be neither shown nor changed.
  void noEntries() {
    TAskForm form(log);
    call.AskAnz = 0;
    call.AskValue[1] = "unberührt";
    std::vector<AskEntry> entries = AskEntries(call);
    test::OnNextWindow<TAskForm>([](TAskForm& shown) {
      QCOMPARE(shown.height(), 25);
      QVERIFY(shown.findChildren<QLineEdit*>().isEmpty());
      QVERIFY(shown.findChildren<QLabel*>().isEmpty());
      shown.Button1.click();
    });
    entries = ShowAndAwait(form, entries);
    QVERIFY(entries.empty());
    QCOMPARE(call.AskValue[1], std::string("unberührt"));
  }

  void secondCallShowsOnlyItsOwnLines() {
    TAskForm form(log);
    std::vector<AskEntry> first = Fill(call, {{"A", "a", "1"}, {"B", "b", "2"}, {"C", "c", "3"}});
    test::OnNextWindow<TAskForm>([](TAskForm& shown) { shown.Button1.click(); });
    first = ShowAndAwait(form, first);
    // The lines of the first call are already gone here, before the second one is shown; otherwise
    // the three old edits would lie under the new one.
    QVERIFY(form.findChildren<QLineEdit*>().isEmpty());
    QVERIFY(form.findChildren<QLabel*>().isEmpty());

    form.move(300, 200);  // where the user left it
    // A second call with a log in common and no entries of the first, so anything left over could
    // come only from the form.
    TRPCCall call2(log);
    std::vector<AskEntry> second = Fill(call2, {{"Z", "z", "9"}});
    test::OnNextWindow<TAskForm>([](TAskForm& shown) {
      QCOMPARE(shown.pos(), QPoint(300, 200));
      // One line: 25 * 1 + 25.
      QCOMPARE(shown.height(), 50);
      QCOMPARE(shown.findChildren<QLineEdit*>().size(), 1);
      QCOMPARE(shown.findChildren<QLabel*>().size(), 1);
      QCOMPARE(shown.EditCtrl[1]->geometry(), QRect(100, 8, 80, 23));
      QCOMPARE(shown.LabelCtrl[1]->text(), QStringLiteral("Z"));
      shown.Button1.click();
    });
    second = ShowAndAwait(form, second);
    QCOMPARE(second[0].value, std::string("9"));
  }

  void readsBackExactlyTheLinesItBuilt() {
    TAskForm form(log);
    std::vector<AskEntry> entries = Fill(call, {{"A", "a", "1"}, {"B", "b", "2"}});
    // The caller's vector grows to 100 while the dialog is open. The form must go by the two lines
    // it built, not by the caller's present count, or it would read edits that do not exist.
    test::OnNextWindow<TAskForm>([&entries](TAskForm& shown) {
      entries.resize(100,
                     AskEntry{"", "", "fremd", false});  // the caller's list changes while the dialog is open
      QTest::keyClicks(shown.EditCtrl[2], QStringLiteral("x"));
      shown.Button1.click();
    });
    const std::vector<AskEntry> typed = ShowAndAwait(form, entries);
    QCOMPARE(typed.size(), std::size_t{2});
    QCOMPARE(typed[1].value, std::string("2x"));
  }

  void neverMoreLinesThanTheArraysHold() {
    TAskForm form(log);
    // More entries than kMaxAsk; the surplus must be dropped, not written past the form's arrays.
    std::vector<AskEntry> entries(150);
    test::OnNextWindow<TAskForm>([](TAskForm& shown) {
      QCOMPARE(shown.findChildren<QLineEdit*>().size(), kMaxAsk);
      shown.Button1.click();
    });
    entries = ShowAndAwait(form, entries);
    QVERIFY(form.findChildren<QLineEdit*>().isEmpty());
  }

  void linesTallerThanTheScreenScrollAndOkStaysBelow_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("scrolls");
    // The screen: 1080 pixels, less room for the title bar the window system has not told yet.
    QTest::newRow("forty lines fit") << 40 << false;
    QTest::newRow("the largest call scrolls") << kMaxAsk << true;
  }
  void linesTallerThanTheScreenScrollAndOkStaysBelow() {
    QFETCH(int, count);
    QFETCH(bool, scrolls);
    TAskForm form(log);
    std::vector<AskEntry> entries;
    for (int i = 1; i <= count; ++i) entries.push_back({"Nummer " + std::to_string(i), "n", "", false});
    test::OnNextWindow<TAskForm>([count, scrolls](TAskForm& shown) {
      const QRect area = shown.screen()->availableGeometry();
      QVERIFY(area.contains(shown.frameGeometry()));
      QCOMPARE(shown.Lines.verticalScrollBar()->maximum() > 0, scrolls);
      QVERIFY(shown.rect().contains(shown.Button1.geometry()));
      // OK stands beside the lines as long as they fit and moves below the scrolling area when
      // they do not.
      QCOMPARE(shown.Button1.y() > shown.Lines.geometry().bottom(), scrolls);
      if (!scrolls) QCOMPARE(shown.height(), 25 * count + 25);
      // Tab and Return bring every entry into view, the last one too.
      shown.EditCtrl[count - 1]->setFocus();
      // Return in the last line but one moves the focus to the last, which must scroll into view
      // by itself. This needs at least two lines.
      QTest::keyClick(shown.EditCtrl[count - 1], Qt::Key_Return);
      QCOMPARE(shown.focusWidget(), shown.EditCtrl[count]);
      // The edit's own geometry is relative to its parent inside the scroll area, so its corner is
      // mapped to the dialog before it is compared with the area's place there.
      const QRect last(shown.EditCtrl[count]->mapTo(&shown, QPoint(0, 0)), shown.EditCtrl[count]->size());
      QVERIFY(shown.Lines.geometry().contains(last));
      QTest::keyClicks(shown.EditCtrl[count], QStringLiteral("zuletzt"));
      shown.Button1.click();
    });
    entries = ShowAndAwait(form, entries);
    QCOMPARE(entries.back().value, std::string("zuletzt"));
  }

  void debugLinesAndNoTypedSecret() {
    TAskForm form(log);
    std::vector<AskEntry> entries = Fill(call, {{"Benutzer", "user", "max"}, {"Kennwort", "password", ""}});
    test::OnNextWindow<TAskForm>([](TAskForm& shown) {
      QTest::keyClicks(shown.EditCtrl[2], QStringLiteral("Geheim42"));
      shown.Button1.click();
    });
    entries = ShowAndAwait(form, entries);
    // The whole list is compared, so an additional line, such as one with the typed password,
    // would fail the test.
    const std::vector<std::string> expected{"... Starte AskForm.FormShow  mit   RPC.AskAnz = 2",
                                            "... Beende AskForm.FormShow", "... Starte AskForm.FormClose",
                                            "... Beende AskForm.FormClose"};
    QCOMPARE(debugLines, expected);

    // With debug lines switched off, the same showing and closing must log nothing. The next call
    // of init switches them on again.
    log.Configure(false, {});
    debugLines.clear();
    test::OnNextWindow<TAskForm>([](TAskForm& shown) { shown.Button1.click(); });
    entries = ShowAndAwait(form, entries);
    QVERIFY(debugLines.empty());
  }
};

QTEST_MAIN(TestAskForm)
#include "test_u_ask.moc"
