/*
 * Checks the placing rule CornerPosition() on plain numbers, and then the window TDForm, which
 * shows the print balance in three labels, on the screen in use. Settings and quota are shared
 * members that init() resets before each test and data row; a test changes them where needed and
 * builds its own form with MakeForm(). The form takes the balance into its labels on
 * RefreshQuota() and its final size and place on show(), so the order of build, refresh and show
 * matters.
 */
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include "base/regional.h"
#include "base/settings.h"
#include "quota/quota_tracker.h"
#include "tests/ui/no_view.h"
#include "ui/colors.h"
#include "ui/u_desktop.h"
#include "ui/window_position.h"

using namespace qm;

class TestDesktopWindow : public QObject {
  Q_OBJECT

  RegionalSettings german = RegionalSettings::German();
  test::NoView view;
  QuotaTracker quota{german, view};
  Settings settings;
  int doubleClicks = 0;

  // The callback captures this test object, so a form must not outlive it; the tests keep theirs
  // in local variables.
  std::unique_ptr<TDForm> MakeForm() {
    return std::make_unique<TDForm>(settings, quota, german, [this] { ++doubleClicks; });
  }

 private Q_SLOTS:
  void init() {
    settings = Settings{};
    settings.XPos = -10;
    settings.YPos = 10;
    // Red sits in the lowest byte, so swapped channels would exchange the two colours and fail
    // coloursAppliedWhenShown().
    settings.FontFarbe = 0x0000FF;     // red text
    settings.FensterFarbe = 0xFF0000;  // on blue
    quota.DruckQuota = QuotaUnbekannt;
    doubleClicks = 0;
  }

  void cornerPosition_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("xPos");
    QTest::addColumn<int>("yPos");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    const QRect screen(0, 0, 1920, 1080);
    QTest::newRow("positive values count from the top left") << screen << 100 << 50 << 54 << 100 << 50;
    // The left edge is 0 + 1920 - 10 - 192 = 1718, where 192 is the window's width.
    QTest::newRow("negative XPos counts from the right edge") << screen << -10 << 10 << 54 << 1718 << 10;
    QTest::newRow("negative YPos at the first showing uses height 54")
        << screen << 100 << -40 << 54 << 100 << 986;
    QTest::newRow("negative YPos at later showings uses height 56")
        << screen << 100 << -40 << 56 << 100 << 984;
    // Zero already counts from the far edges: 1920 - 192 = 1728 and 1080 - 56 = 1024.
    QTest::newRow("zero puts the window flush right and bottom") << screen << 0 << 0 << 56 << 1728 << 1024;
    QTest::newRow("one is a plain coordinate") << screen << 1 << 1 << 56 << 1 << 1;
    // Negating INT32_MIN would overflow, while adding 1728 or 1024 to it stays in range.
    QTest::newRow("the most negative number still counts from the edges")
        << screen << INT32_MIN << INT32_MIN << 56 << INT32_MIN + 1728 << INT32_MIN + 1024;
    QTest::newRow("a top panel: the default place stands below it")
        << QRect(0, 30, 1920, 1050) << -10 << 10 << 54 << 1718 << 40;
    QTest::newRow("a bottom panel: the bottom edge is the panel's top")
        << QRect(0, 0, 1920, 1040) << 100 << -40 << 54 << 100 << 946;
    QTest::newRow("a left panel: positive XPos counts from its right edge")
        << QRect(48, 0, 1872, 1080) << 100 << 50 << 54 << 148 << 50;
    // The right edge is 48 + 1872 = 1920, so the result is again 1718; the width alone would give
    // 1670.
    QTest::newRow("a left panel leaves the right edge where it is")
        << QRect(48, 0, 1872, 1080) << -10 << 10 << 54 << 1718 << 10;
    QTest::newRow("a work area left of and above the origin")
        << QRect(-1280, -200, 3200, 1280) << -10 << 10 << 54 << 1718 << -190;
  }
  void cornerPosition() {
    QFETCH(QRect, area);
    QFETCH(int, xPos);
    QFETCH(int, yPos);
    QFETCH(int, height);
    // Passed as left, top, width and height, because QRect::right() and bottom() are one less than
    // position plus size.
    const WindowPlace place =
        CornerPosition(xPos, yPos, {area.left(), area.top(), area.width(), area.height()}, 192, height);
    QFETCH(int, left);
    QFETCH(int, top);
    QCOMPARE(place.Left, left);
    QCOMPARE(place.Top, top);
  }

  void designAndShowingSizes() {
    auto form = MakeForm();
    QCOMPARE(form->size(), QSize(192, 54));
    QCOMPARE(form->windowTitle(), QStringLiteral("Quotamelder"));
    QVERIFY(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(form->windowType(), Qt::Tool);
    int top = 0;
    // Label1, Label3, Label2 is the order from top to bottom; 3 * 18 = 54 is the height before the
    // first show.
    for (QLabel* label : {&form->Label1, &form->Label3, &form->Label2}) {
      QCOMPARE(label->geometry(), QRect(0, top, 192, 18));
      QVERIFY(label->alignment().testFlag(Qt::AlignHCenter));
      top += 18;
    }
    form->show();
    QCOMPARE(form->size(), QSize(192, 56));
  }

  void positionInTheWorkArea() {
    settings.XPos = -10;
    settings.YPos = -40;
    const QRect area = QGuiApplication::primaryScreen()->availableVirtualGeometry();
    auto form = MakeForm();
    form->show();
    // The first show places the window by its height of 54 and the second by 56, so with a
    // negative YPos it moves up two pixels.
    QCOMPARE(form->pos(), area.topLeft() + QPoint(area.width() - 10 - 192, area.height() - 40 - 54));
    form->hide();
    form->show();
    QCOMPARE(form->pos(), area.topLeft() + QPoint(area.width() - 10 - 192, area.height() - 40 - 56));
  }

  void linesFitTheFontInUse_data() {
    QTest::addColumn<int>("points");
    QTest::newRow("the desktops' usual 10 pt") << 10;
    QTest::newRow("12 pt") << 12;
    QTest::newRow("a small font keeps the designed size") << 7;
  }
  void linesFitTheFontInUse() {
    QFETCH(int, points);
    const QFont designed = QApplication::font();
    // The font is application-wide: it is set before the form is built and restored at the end, so
    // that later tests measure with the old one.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
    quota.DruckQuota = INT32_MIN + 1;  // the longest middle line
    auto form = MakeForm();
    form->RefreshQuota();
    form->show();
    // The designed line size is the lower bound; beyond it, the widest and the tallest line decide
    // for all three labels.
    int width = 192;
    int height = 18;
    for (QLabel* label : {&form->Label1, &form->Label3, &form->Label2}) {
      const QFontMetrics metrics(label->font());
      width = std::max(width, metrics.horizontalAdvance(label->text()));
      height = std::max(height, metrics.height());
    }
    int top = 0;
    for (QLabel* label : {&form->Label1, &form->Label3, &form->Label2}) {
      QCOMPARE(label->pos(), QPoint(0, top));
      QVERIFY2(label->contentsRect().width() >= width, qPrintable(label->text()));
      QVERIFY2(label->contentsRect().height() >= height, qPrintable(label->text()));
      top += label->height();
    }
    QCOMPARE(form->width(), form->Label1.width());
    QCOMPARE(form->height(), top + 2);
    // The position rule holds for the grown window: still 10 pixels from the right edge.
    const QRect area = QGuiApplication::primaryScreen()->availableVirtualGeometry();
    // Both right() values are one less than the true edge, so their difference is still the gap of
    // 10.
    QCOMPARE(form->geometry().right(), area.right() - 10);
    QCOMPARE(form->y(), area.top() + 10);
    if (points < 9) QCOMPARE(form->size(), QSize(192, 56));
    QApplication::setFont(designed);
  }

  void coloursAppliedWhenShown() {
    auto form = MakeForm();
    form->show();
    const QImage picture = form->grab().toImage();
    const QColor blue = ColorFromPlatform(settings.FensterFarbe);
    // Inside a label and in the two-pixel strip below the labels.
    QCOMPARE(picture.pixelColor(1, 1), blue);
    QCOMPARE(picture.pixelColor(1, 55), blue);
    for (QLabel* label : {&form->Label1, &form->Label3, &form->Label2}) {
      // Smoothed glyphs mix both colours at their borders, so the text colour is read from the
      // palette and not from a pixel.
      QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::red));
      QVERIFY(label->autoFillBackground());
    }
  }

  void texts_data() {
    QTest::addColumn<int>("druckQuota");
    QTest::addColumn<QString>("middle");
    QTest::addColumn<QString>("bottom");
    QTest::newRow("a known balance") << 1234 << QStringLiteral("beträgt 12,34")
                                     << QStringLiteral("Guthabeneinheiten");
    QTest::newRow("a small negative balance is known")
        << -50 << QStringLiteral("beträgt -0,50") << QStringLiteral("Guthabeneinheiten");
    QTest::newRow("no information") << -1000 << QStringLiteral("Keine Informationen")
                                    << QStringLiteral("     verfügbar.");
  }
  void texts() {
    QFETCH(int, druckQuota);
    auto form = MakeForm();
    QCOMPARE(form->Label1.text(), QStringLiteral("Ihr aktuelles Druckkontingent:"));
    // The label shows 0,00 although DruckQuota is unknown at this point: the balance arrives only
    // with RefreshQuota().
    QCOMPARE(form->Label3.text(), QStringLiteral("beträgt 0,00"));
    // Refreshed while hidden: the labels are current before the window shows.
    quota.DruckQuota = druckQuota;
    form->RefreshQuota();
    QCOMPARE(form->Label1.text(), QStringLiteral("Ihr aktuelles Druckkontingent:"));
    QTEST(form->Label3.text(), "middle");
    QTEST(form->Label2.text(), "bottom");
  }

  void doubleClickAnywhere() {
    auto form = MakeForm();
    form->show();
    QTest::mouseDClick(&form->Label1, Qt::LeftButton);
    QTest::mouseDClick(&form->Label3, Qt::LeftButton);
    QTest::mouseDClick(&form->Label2, Qt::LeftButton);
    // At y = 55 the click lands in the strip below the labels, on the window itself. A
    // double-click on a label must count once and not again in the window, or the total would
    // exceed 4.
    QTest::mouseDClick(form.get(), Qt::LeftButton, {}, QPoint(100, 55));
    QCOMPARE(doubleClicks, 4);
  }

  void rightClickOpensNoMenu() {
    auto form = MakeForm();
    form->show();
    for (QWidget* target :
         std::initializer_list<QWidget*>{form.get(), &form->Label1, &form->Label3, &form->Label2}) {
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
      // sendEvent delivers at once, so a menu would already be open at the next check. The policy
      // on the labels also keeps the event from passing to their parent.
      QApplication::sendEvent(target, &event);
      QCOMPARE(QApplication::activePopupWidget(), nullptr);
      QCOMPARE(target->contextMenuPolicy(), Qt::PreventContextMenu);
    }
  }
};

QTEST_MAIN(TestDesktopWindow)
#include "test_u_desktop.moc"
