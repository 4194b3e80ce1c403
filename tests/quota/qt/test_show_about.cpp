/*
 * Opens the about box through ShowAbout and checks its title, text, button and icon. A probe set
 * up beforehand copies these from the box and closes it, and the comparisons follow once ShowAbout
 * has returned.
 */
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "quota/qt/show_about.h"
#include "tests/ui/modal_probe.h"

class TestShowAbout : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void plainBoxWithTheSevenLines() {
    QString title, text;
    QMessageBox::StandardButtons buttons;
    // Starts as a value the test does not expect, so NoIcon must have come from the box.
    QMessageBox::Icon icon = QMessageBox::Question;
    qm::test::OnNextWindow<QMessageBox>([&](QMessageBox& box) {
      title = box.windowTitle();
      text = box.text();
      buttons = box.standardButtons();
      icon = box.icon();
      // Clicked last, after the values have been copied, because it closes the box.
      box.button(QMessageBox::Ok)->click();
    });
    qm::ShowAbout();
    QCOMPARE(title, QStringLiteral("Quotamelder"));
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(icon, QMessageBox::NoIcon);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // QCOMPARE leaves the test on a mismatch, so the indexes below stay within the list.
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[0], QStringLiteral("Quotamelder V 1.7"));
    QCOMPARE(lines[1], QString());
    QCOMPARE(lines[2], QStringLiteral("Arbeitet mit dem Druckquotafilter pknotify von CUPS zusammen."));
    QCOMPARE(lines[4], QStringLiteral("sonst ist die korrekte Angabe der Druckerquota nicht möglich."));
    QCOMPARE(lines[6], QStringLiteral("Lesen Sie die beigelegte Datei \"liesmich\"!"));
  }
};

QTEST_MAIN(TestShowAbout)
#include "test_show_about.moc"
