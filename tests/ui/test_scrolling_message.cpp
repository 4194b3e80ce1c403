/*
 * Checks from a table how WithShortLines breaks lines longer than a given limit and leaves the
 * others as they are.
 */
#include <QtTest>

#include "ui/scrolling_message.h"

using qm::WithShortLines;

class TestScrollingMessage : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void withShortLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lines");
    // At most 10 characters a line.
    QTest::newRow("short lines stay as they are")
        << QStringLiteral("ab cd\nef\n") << QStringLiteral("ab cd\nef\n");
    QTest::newRow("exactly the limit stays") << QStringLiteral("0123456789") << QStringLiteral("0123456789");
    // "Ihr Konto " is exactly 10 characters with its blank, which stays at the end of the first
    // line.
    QTest::newRow("a long line breaks after its last blank within the limit")
        << QStringLiteral("Ihr Konto ist leer") << QStringLiteral("Ihr Konto \nist leer");
    QTest::newRow("a line without blanks breaks at the limit")
        << QStringLiteral("abcdefghijklmnopqrstuvwxyz") << QStringLiteral("abcdefghij\nklmnopqrst\nuvwxyz");
    // Counting starts anew after a line feed: the 13 letters become 10 and 3.
    QTest::newRow("each line of several counts on its own")
        << QStringLiteral("kurz\nabcdefghijklm\nkurz") << QStringLiteral("kurz\nabcdefghij\nklm\nkurz");
    // The symbol takes two QChars. After nine letters only its first half would fit, so the break
    // comes before it.
    QTest::newRow("never between the halves of a character")
        << QStringLiteral("abcdefghi\U0001F5A8xyz") << QStringLiteral("abcdefghi\n\U0001F5A8xyz");
    QTest::newRow("nothing") << QString() << QString();
  }
  void withShortLines() {
    QFETCH(QString, text);
    QTEST(WithShortLines(text, 10), "lines");
  }
};

QTEST_MAIN(TestScrollingMessage)
#include "test_scrolling_message.moc"
