/*
 * Drives QtUserDialogs through its message, listen-error, confirmation and data-entry dialogs and
 * checks what the user sees and which answer comes back. Apart from the shut-down test, a test
 * sets a handler with test::OnNextWindow before it asks for the dialog; the handler reads the
 * shown window and ends it. The test then keeps the event loop running in a QTRY_ macro until the
 * result is in, and compares what the handler copied into its locals. The tests share one
 * data-entry form, a member of the test object, while each makes its own QtUserDialogs around it.
 */
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <optional>

#include "base/log.h"
#include "base/regional.h"
#include "rpc/ask_entry.h"
#include "rpc/listen_error.h"
#include "tests/ui/modal_probe.h"
#include "ui/message_box.h"
#include "ui/qt_user_dialogs.h"
#include "ui/show_about.h"
#include "ui/u_ask.h"

using namespace qm;
using Answer = UserDialogs::Answer;

// Registers the types with Qt's meta-type system, through which addColumn and QFETCH store and
// check the cells of a table. The macro specialises a Qt template, so it stands outside the
// namespaces.
Q_DECLARE_METATYPE(UserDialogs::Answer)
Q_DECLARE_METATYPE(qm::ListenError)
Q_DECLARE_METATYPE(qm::SocketFailure)

namespace {

// Sorted, so that a comparison does not depend on the order in which the box holds its buttons. An
// expected list has to be sorted the same way.
QStringList ButtonTexts(const QMessageBox& box) {
  QStringList texts;
  for (QAbstractButton* button : box.buttons()) texts.append(button->text());
  texts.sort();
  return texts;
}

// Compares the whole text, so "Ja" does not find "Ja, alle". The result is null if no button bears
// the text; callers name a button they expect the box to have.
QAbstractButton* ButtonNamed(const QMessageBox& box, const QString& text) {
  for (QAbstractButton* button : box.buttons()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name, which then runs once for each row.
class TestQtUserDialogs : public QObject {
  Q_OBJECT

  RegionalSettings german = RegionalSettings::German();
  // Members are built in the order they are declared: the log takes the settings and the form
  // takes the log, so these three must keep their order.
  Log log{german};
  TAskForm askForm{log};

 private Q_SLOTS:
  // The text holds a tag and a CR LF on purpose. The tag must appear literally, which needs
  // Qt::PlainText, as AutoText could take it for markup; the CR LF must arrive as a single line
  // feed.
  void messageBoxHasOneOkAndThePlainText() {
    QtUserDialogs dialogs(askForm);
    QString title, text;
    int buttons = 0;
    Qt::TextFormat format = Qt::AutoText;
    // Set before ShowMessage, because it acts on the next window to appear. It writes to the
    // locals by reference, so the test has to wait for the box to close before it reads them.
    test::OnNextWindow<QMessageBox>([&](QMessageBox& box) {
      title = box.windowTitle();
      text = box.text();
      format = box.textFormat();
      buttons = static_cast<int>(box.buttons().size());
      // A short text stands in the box itself; only the 3000 lines of the scrolling test below are
      // expected in an edit.
      QVERIFY(box.findChildren<QPlainTextEdit*>().isEmpty());
      box.button(QMessageBox::Ok)->click();
    });
    bool closed = false;
    dialogs.ShowMessage("Zeile <b>1</b>\r\nZeile 2", [&closed] { closed = true; });
    QTRY_VERIFY(closed);
    QCOMPARE(title, QStringLiteral("Quotamelder"));
    QCOMPARE(text, QStringLiteral("Zeile <b>1</b>\nZeile 2"));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(buttons, 1);
  }

  void listenErrorBoxSaysWhyThePortIsLost_data() {
    QTest::addColumn<ListenError>("error");
    QTest::addColumn<SocketFailure>("failure");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("text");
    const QString lost = QStringLiteral("Drucküberwachung ist ausgefallen - bitte neu anmelden!");
    // The expected text has three parts: the reason with the port, the failure as step, code and
    // message, and what the user has to do. Step::Listen, 10048 and "Address in use" become
    // "listen: [10048] Address in use". The + binds tighter than <<, so the sum goes in as one
    // cell.
    QTest::newRow("in use") << ListenError::PortInUse
                            << SocketFailure{SocketFailure::Step::Listen, 10048, "Address in use"} << 7654
                            << QStringLiteral(
                                   "Der Port 7654 wird schon von einem anderen Programm benutzt.\n\n"
                                   "listen: [10048] Address in use\n\n") +
                                   lost;
    QTest::newRow("below 1024") << ListenError::PortNeedsAdmin
                                << SocketFailure{SocketFailure::Step::Listen, 10013, "Permission denied"}
                                << 80
                                << QStringLiteral(
                                       "Der Port 80 liegt unter 1024 und darf nur mit "
                                       "Administratorrechten geöffnet werden. Bitte in "
                                       "quotamelder.ini einen Port ab 1024 eintragen.\n\n"
                                       "listen: [10013] Permission denied\n\n") +
                                       lost;
  }
  void listenErrorBoxSaysWhyThePortIsLost() {
    QFETCH(ListenError, error);
    QFETCH(SocketFailure, failure);
    QFETCH(int, port);
    QtUserDialogs dialogs(askForm);
    QString title, text;
    int buttons = 0;
    test::OnNextWindow<QMessageBox>([&](QMessageBox& box) {
      title = box.windowTitle();
      text = box.text();
      buttons = static_cast<int>(box.buttons().size());
      box.button(QMessageBox::Ok)->click();
    });
    dialogs.ShowListenError(error, port, failure);
    // ShowListenError is given no callback, so the text filled in by the handler is the sign that
    // the box was shown.
    QTRY_VERIFY(!text.isEmpty());
    QCOMPARE(title, QStringLiteral("Quotamelder"));
    QTEST(text, "text");
    QCOMPARE(buttons, 1);
  }

  // Besides the buttons there are two ways to end the box without pressing one, and both must
  // report Cancel rather than leave the question unanswered.
  void confirmation_data() {
    QTest::addColumn<bool>("offerYesToAll");
    QTest::addColumn<QString>("press");  // a button's text, or "Escape" or "close box"
    QTest::addColumn<Answer>("answer");
    QTest::newRow("Ja of two buttons") << false << QStringLiteral("Ja") << Answer::Yes;
    QTest::newRow("Abbrechen of two buttons") << false << QStringLiteral("Abbrechen") << Answer::Cancel;
    QTest::newRow("Ja of three buttons") << true << QStringLiteral("Ja") << Answer::Yes;
    QTest::newRow("Ja, alle of three buttons") << true << QStringLiteral("Ja, alle") << Answer::YesToAll;
    QTest::newRow("Abbrechen of three buttons") << true << QStringLiteral("Abbrechen") << Answer::Cancel;
    QTest::newRow("Escape cancels") << true << QStringLiteral("Escape") << Answer::Cancel;
    QTest::newRow("the close box cancels") << false << QStringLiteral("close box") << Answer::Cancel;
  }
  void confirmation() {
    QFETCH(bool, offerYesToAll);
    QFETCH(QString, press);
    QtUserDialogs dialogs(askForm);
    QStringList texts;
    QString title, text, yesToAllTip;
    test::OnNextWindow<QMessageBox>([&](QMessageBox& box) {
      texts = ButtonTexts(box);
      // Asked only if the third button is offered, since ButtonNamed would return null without it.
      // Otherwise the tip stays empty, and the last comparison of the test expects the phrase to
      // be absent.
      if (offerYesToAll) yesToAllTip = ButtonNamed(box, QStringLiteral("Ja, alle"))->toolTip();
      title = box.windowTitle();
      text = box.text();
      if (press == QStringLiteral("Escape")) {
        QTest::keyClick(&box, Qt::Key_Escape);
      } else if (press == QStringLiteral("close box")) {
        box.close();
      } else {
        ButtonNamed(box, press)->click();
      }
    });
    // Empty until the callback runs, so "no answer yet" cannot be mistaken for one of the answers.
    std::optional<Answer> answer;
    dialogs.Confirm("Drucken?\r\nKosten 1,20", offerYesToAll, [&answer](Answer given) { answer = given; });
    QTRY_VERIFY(answer);
    QTEST(*answer, "answer");
    // In the order ButtonTexts gives: "Ja" sorts before "Ja, alle", being its beginning.
    const QStringList expected =
        offerYesToAll
            ? QStringList{QStringLiteral("Abbrechen"), QStringLiteral("Ja"), QStringLiteral("Ja, alle")}
            : QStringList{QStringLiteral("Abbrechen"), QStringLiteral("Ja")};
    QCOMPARE(texts, expected);
    QCOMPARE(title, QStringLiteral("Quotamelder"));
    QCOMPARE(text, QStringLiteral("Drucken?\nKosten 1,20"));
    // Says what it does: the later jobs go without asking, until the program ends.
    QCOMPARE(yesToAllTip.contains(QStringLiteral("ohne Nachfrage, bis das Programm endet")), offerYesToAll);
  }

  void noDialogBlocksTheOtherWindows_data() {
    QTest::addColumn<QString>("dialog");
    QTest::newRow("the message box") << QStringLiteral("message");
    QTest::newRow("the confirmation") << QStringLiteral("confirmation");
    QTest::newRow("the data-entry dialog") << QStringLiteral("data entry");
  }
  void noDialogBlocksTheOtherWindows() {
    QFETCH(QString, dialog);
    QtUserDialogs dialogs(askForm);
    // Stands in for the tray menu and the program's other windows.
    QPushButton other(QStringLiteral("Beenden"));
    // The click in the handler goes to the window handle, which a widget has only once its window
    // has been created, so this window is shown and exposed first.
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    int clicks = 0;
    connect(&other, &QPushButton::clicked, [&clicks] { ++clicks; });
    // Both start with the value that fails the checks below, so a handler that did not run cannot
    // let the test pass.
    bool blocking = true;
    bool onTop = false;
    test::OnNextWindow<QDialog>([&](QDialog& shown) {
      blocking = QApplication::activeModalWidget() != nullptr;
      onTop = shown.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      // Sent to the window and not to the widget, so that the click takes the way of real input,
      // on which a modal dialog would hold it back.
      QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, other.rect().center());
      // Ends any QDialog alike, so one handler serves all three rows.
      shown.done(QDialog::Accepted);
    });
    int reports = 0;
    if (dialog == QStringLiteral("message")) dialogs.ShowMessage("Nachricht", [&reports] { ++reports; });
    if (dialog == QStringLiteral("confirmation"))
      dialogs.Confirm("Drucken?", false, [&reports](Answer) { ++reports; });
    if (dialog == QStringLiteral("data entry"))
      dialogs.AskDatas({}, [&reports](const std::vector<AskEntry>&) { ++reports; });
    QTRY_COMPARE(reports, 1);
    QVERIFY(!blocking);
    QCOMPARE(clicks, 1);
    QVERIFY(onTop);
  }

  // If each box waited in an event loop of its own, the confirmation's loop could not return
  // before that of the about box opened inside it. The answer has to arrive while the about box is
  // still open.
  void anAnswerIsNotHeldBackByABoxOpenedMeanwhile() {
    QtUserDialogs dialogs(askForm);
    // Becomes null if the box is destroyed, so the check at the end notices a box that is gone as
    // well as one that is hidden.
    QPointer<QMessageBox> about;
    test::OnNextWindow<QMessageBox>([&](QMessageBox& confirmation) {
      // The user opens the about box from the tray menu, then answers the print server.
      ShowAbout();
      // ShowAbout is called without a result here, so its box is found as the message box that is
      // not the confirmation.
      for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &confirmation && qobject_cast<QMessageBox*>(window))
          about = qobject_cast<QMessageBox*>(window);
      }
      ButtonNamed(confirmation, QStringLiteral("Ja"))->click();
    });
    std::optional<Answer> answer;
    dialogs.Confirm("Drucken?", false, [&answer](Answer given) { answer = given; });
    QTRY_VERIFY(answer);
    QCOMPARE(*answer, Answer::Yes);
    QVERIFY(about && about->isVisible());
    // Left open, it would still be a visible top-level window in later tests, and the shut-down
    // test checks that there is none.
    about->button(QMessageBox::Ok)->click();
  }

  void longTextScrollsInABoxThatFitsTheScreen_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("message") << false;
    QTest::newRow("confirmation") << true;
  }
  void longTextScrollsInABoxThatFitsTheScreen() {
    QFETCH(bool, confirm);
    std::string text;
    for (int line = 1; line <= 3000; ++line) text += "Zeile " + std::to_string(line) + "\r\n";
    QtUserDialogs dialogs(askForm);
    QString shown;
    test::OnNextWindow<QMessageBox>([&shown](QMessageBox& box) {
      const auto views = box.findChildren<QPlainTextEdit*>();
      QCOMPARE(views.size(), 1);
      QVERIFY(views[0]->isReadOnly());
      shown = views[0]->toPlainText();
      // The view carries the text; the box's own text stays empty, so that it does not stretch the
      // box.
      QCOMPARE(box.text(), QString());
      QVERIFY(box.screen()->availableGeometry().contains(box.frameGeometry()));
      // Whichever button comes first will do, as neither callback looks at an answer.
      box.buttons().front()->click();
    });
    bool closed = false;
    if (confirm) {
      dialogs.Confirm(text, false, [&closed](Answer) { closed = true; });
    } else {
      dialogs.ShowMessage(text, [&closed] { closed = true; });
    }
    QTRY_VERIFY(closed);
    // The view gives its lines back separated by line feeds, so the raw text with its CR LF would
    // not match; DisplayText gives the form to expect.
    QCOMPARE(shown, DisplayText(text));
  }

  void closeAllEndsEveryOpenDialogUnreported() {
    QtUserDialogs dialogs(askForm);
    int reports = 0;
    // A confirmation and the data-entry dialog are open at once; then shut-down.
    dialogs.Confirm("Drucken?", true, [&reports](Answer) { ++reports; });
    dialogs.AskDatas({{"", "", "vorher", false}}, [&reports](const std::vector<AskEntry>&) { ++reports; });
    // Waits until the form is really open, so that CloseAll has something to end.
    QTRY_VERIFY(askForm.isVisible());
    dialogs.CloseAll();
    QVERIFY(!askForm.isVisible());
    QVERIFY(askForm.findChildren<QLineEdit*>().isEmpty());
    // A closed box may still exist until its deletion is carried out, so visibility is what
    // counts.
    for (QWidget* window : QApplication::topLevelWidgets()) {
      QVERIFY(!qobject_cast<QMessageBox*>(window) || !window->isVisible());
    }

    // After shut-down began, no dialog opens any more.
    dialogs.Confirm("Noch einer?", false, [&reports](Answer) { ++reports; });
    dialogs.ShowMessage("Noch eine Nachricht", [&reports] { ++reports; });
    // Keeps the event loop running for a moment, so that a late callback or window would show up
    // before the checks. The count covers all four requests, two before CloseAll and two after.
    QTest::qWait(50);
    QCOMPARE(reports, 0);
    for (QWidget* window : QApplication::topLevelWidgets()) QVERIFY(!window->isVisible());
  }
};

// Supplies main with a QApplication. The moc file is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_MAIN(TestQtUserDialogs)
#include "test_qt_user_dialogs.moc"
