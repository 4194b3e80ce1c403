/*
 * Opens the about box with ShowAbout and checks its text, its width and its behaviour as a window.
 * OpenAbout finds the box among the application's top-level widgets and hands it to the test. Both
 * tests end by clicking OK, because a call made while the box is open brings no new one.
 */
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "base/version.h"
#include "tests/ui/modal_probe.h"
#include "ui/show_about.h"

namespace {

// Hidden boxes are left out, since a closed one may exist a little longer.
QList<QMessageBox*> OpenBoxes() {
  QList<QMessageBox*> boxes;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) boxes.append(box);
  }
  return boxes;
}

// ShowAbout returns with its box open: the one open box, or none.
QPointer<QMessageBox> OpenAbout() {
  // Held in a named variable, so that it lives until the function returns and covers the call of
  // ShowAbout.
  const auto guard = qm::test::EndDialogsIfStillWaiting();
  qm::ShowAbout();
  const QList<QMessageBox*> boxes = OpenBoxes();
  // Several boxes give null just as none does, so the callers' QVERIFY catches both.
  return boxes.size() == 1 ? boxes.front() : nullptr;
}

}  // namespace

class TestShowAbout : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void plainBoxWithTheLinesWholeAndTheGuidesPlace() {
    const QPointer<QMessageBox> open = OpenAbout();
    QVERIFY(open);
    QMessageBox& box = *open;
    QCOMPARE(box.windowTitle(), QStringLiteral("Quotamelder"));
    QCOMPARE(box.standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.icon(), QMessageBox::NoIcon);
    const QStringList lines = box.text().split(QLatin1Char('\n'));
    // A failed QCOMPARE leaves the slot, so the indexes 0 to 7 below are in range.
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines[0], QStringLiteral("Quotamelder V ") + QString::fromUtf8(qm::ProgVersion));
    QCOMPARE(lines[1], QString());
    QCOMPARE(lines[2], QStringLiteral("Arbeitet mit dem Druckquotafilter pknotify von CUPS zusammen."));
    QCOMPARE(lines[4], QStringLiteral("sonst ist die korrekte Angabe der Druckerquota nicht möglich."));
    QCOMPARE(lines[6], QStringLiteral("Lesen Sie die beigelegte Datei \"liesmich\"!"));
    QVERIFY(lines[7].startsWith(QStringLiteral("Sie finden sie unter /")));
    // As wide as its longest line: no line leaves a word alone below it.
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);
    for (const QString& line : lines)
      QVERIFY2(label->fontMetrics().horizontalAdvance(line) < label->width(), qPrintable(line));
    box.button(QMessageBox::Ok)->click();
  }

  void opensInFrontWithoutBlockingAndOnlyOnce() {
    const QPointer<QMessageBox> box = OpenAbout();
    QVERIFY(box);
    QCOMPARE(box->windowModality(), Qt::NonModal);
    QVERIFY(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // Chosen again while open: the same box, not a second one.
    qm::ShowAbout();
    QCOMPARE(OpenBoxes(), QList<QMessageBox*>{box.data()});
    box->button(QMessageBox::Ok)->click();
    // The box is deleted only once the event loop runs again, hence the waiting form of the check.
    QTRY_VERIFY(box.isNull());
  }
};

QTEST_MAIN(TestShowAbout)
#include "test_show_about.moc"
