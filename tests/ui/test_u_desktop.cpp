/*
 * Checks the small desktop window that shows the print quota: its place, size, colours, texts and
 * mouse handling. The placing rules are tested twice, as plain functions with made-up screens and
 * through a real window on the screen of the test run. Tests adjust the shared settings and quota
 * first and then call MakeForm, so that the window starts from those values. The application font
 * is shared state as well: initTestCase sets the one that the designed sizes need, and a test that
 * changes it must put it back.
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

  // Gives each test a window of its own, which goes away with the local pointer. The callback
  // counts into doubleClicks, which init sets back to zero.
  std::unique_ptr<TDForm> MakeForm() {
    return std::make_unique<TDForm>(settings, quota, german, [this] { ++doubleClicks; });
  }

 private Q_SLOTS:
  void initTestCase() {
    // The designed 192 x 18 lines hold the texts in a desktop's usual small font. The platforms'
    // defaults differ (Wine's offscreen one is wider), so the tests of the designed size name one.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
  }

  void init() {
    settings = Settings{};
    settings.XPos = -10;
    settings.YPos = 10;
    // The lowest byte is red and the third one blue, the order in which ColorFromPlatform takes
    // the value apart.
    settings.FontFarbe = 0x0000FF;     // red text
    settings.FensterFarbe = 0xFF0000;  // on blue
    quota.DruckQuota = QuotaUnbekannt;
    doubleClicks = 0;
  }

  // A value above zero counts from the left or top edge of the area. Zero or less counts from the
  // far edge, as area start + area size + value - window size: for XPos -10 that is 0 + 1920 - 10
  // - 192 = 1718.
  void cornerPosition_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("xPos");
    QTest::addColumn<int>("yPos");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    const QRect screen(0, 0, 1920, 1080);
    QTest::newRow("positive values count from the top left") << screen << 100 << 50 << 54 << 100 << 50;
    QTest::newRow("negative XPos counts from the right edge") << screen << -10 << 10 << 54 << 1718 << 10;
    // 1080 - 40 - 54 = 986; the next row's height of 56 gives 984.
    QTest::newRow("negative YPos at the first showing uses height 54")
        << screen << 100 << -40 << 54 << 100 << 986;
    QTest::newRow("negative YPos at later showings uses height 56")
        << screen << 100 << -40 << 56 << 100 << 984;
    QTest::newRow("zero puts the window flush right and bottom") << screen << 0 << 0 << 56 << 1728 << 1024;
    QTest::newRow("one is a plain coordinate") << screen << 1 << 1 << 56 << 1 << 1;
    // The order of the sum matters: 1920 - 192 = 1728 added to the lowest number stays in range,
    // but taking 192 from that number first would overflow.
    QTest::newRow("the most negative number still counts from the edges")
        << screen << INT32_MIN << INT32_MIN << 56 << INT32_MIN + 1728 << INT32_MIN + 1024;
    QTest::newRow("a top panel: the default place stands below it")
        << QRect(0, 30, 1920, 1050) << -10 << 10 << 54 << 1718 << 40;
    QTest::newRow("a bottom panel: the bottom edge is the panel's top")
        << QRect(0, 0, 1920, 1040) << 100 << -40 << 54 << 100 << 946;
    QTest::newRow("a left panel: positive XPos counts from its right edge")
        << QRect(48, 0, 1872, 1080) << 100 << 50 << 54 << 148 << 50;
    // The area starts at 48 and is 1872 wide, so its right edge is still 1920 and the result
    // equals that of the full screen.
    QTest::newRow("a left panel leaves the right edge where it is")
        << QRect(48, 0, 1872, 1080) << -10 << 10 << 54 << 1718 << 10;
    // The start is negative, but -1280 + 3200 is again 1920. From the top, -200 + 10 gives -190.
    QTest::newRow("a work area left of and above the origin")
        << QRect(-1280, -200, 3200, 1280) << -10 << 10 << 54 << 1718 << -190;
  }
  void cornerPosition() {
    QFETCH(QRect, area);
    QFETCH(int, xPos);
    QFETCH(int, yPos);
    QFETCH(int, height);
    // Passes width and height, since right() and bottom() of a QRect name the last pixel inside
    // and would be one too small as edges.
    const WindowPlace place =
        CornerPosition(xPos, yPos, {area.left(), area.top(), area.width(), area.height()}, 192, height);
    QFETCH(int, left);
    QFETCH(int, top);
    QCOMPARE(place.Left, left);
    QCOMPARE(place.Top, top);
  }

  void designAndShowingSizes() {
    auto form = MakeForm();
    // The three designed 18-pixel lines, with 4 pixels of margin above and below.
    QCOMPARE(form->size(), QSize(192, 62));
    QCOMPARE(form->windowTitle(), QStringLiteral("Quotamelder"));
    QVERIFY(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(form->windowType(), Qt::Tool);
    int top = 4;
    // This is the order from top to bottom: Label3 is the middle line and Label2 the last. Their
    // tops are 4, 22 and 40.
    for (QLabel* label : {&form->Label1, &form->Label3, &form->Label2}) {
      QCOMPARE(label->geometry(), QRect(0, top, 192, 18));
      QVERIFY(label->alignment().testFlag(Qt::AlignHCenter));
      top += 18;
    }
    form->show();
    // Showing adds two pixels below the lower margin: 4 + 3 * 18 + 4 + 2 = 64.
    QCOMPARE(form->size(), QSize(192, 64));
  }

  // The first showing is placed with the designed height of 62 and later ones with the shown
  // height of 64. With a negative YPos, the window therefore stands two pixels higher the second
  // time.
  void positionInTheWorkArea() {
    settings.XPos = -10;
    settings.YPos = -40;
    const QRect area = QGuiApplication::primaryScreen()->availableVirtualGeometry();
    auto form = MakeForm();
    form->show();
    QCOMPARE(form->pos(), area.topLeft() + QPoint(area.width() - 10 - 192, area.height() - 40 - 62));
    form->hide();
    form->show();
    QCOMPARE(form->pos(), area.topLeft() + QPoint(area.width() - 10 - 192, area.height() - 40 - 64));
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
    // Set before MakeForm, so that the window is built with this font.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
    // Also the lowest number that can still be negated without overflow.
    quota.DruckQuota = INT32_MIN + 1;  // the longest middle line
    auto form = MakeForm();
    form->RefreshQuota();
    form->show();
    int width = 192;
    int height = 18;
    for (QLabel* label : {&form->Label1, &form->Label3, &form->Label2}) {
      // The needed size is worked out here from the font's own metrics. It starts from the
      // designed 192 x 18, so a small font can't make the lines shrink.
      const QFontMetrics metrics(label->font());
      // At least 4 pixels beside the text on either side.
      width = std::max(width, metrics.horizontalAdvance(label->text()) + 8);
      height = std::max(height, metrics.height());
    }
    int top = 4;
    for (QLabel* label : {&form->Label1, &form->Label3, &form->Label2}) {
      QCOMPARE(label->pos(), QPoint(0, top));
      QVERIFY2(label->contentsRect().width() >= width, qPrintable(label->text()));
      QVERIFY2(label->contentsRect().height() >= height, qPrintable(label->text()));
      // Adds the real height of the label, which proves that the lines follow each other without
      // gap or overlap at any of the tested sizes.
      top += label->height();
    }
    QCOMPARE(form->width(), form->Label1.width());
    QCOMPARE(form->height(), top + 4 + 2);
    // The position rule holds for the grown window: still 10 pixels from the right edge.
    const QRect area = QGuiApplication::primaryScreen()->availableVirtualGeometry();
    // Both right() values name the last pixel inside, so their difference is exactly the 10 pixels
    // of XPos.
    QCOMPARE(form->geometry().right(), area.right() - 10);
    QCOMPARE(form->y(), area.top() + 10);
    if (points < 9) QCOMPARE(form->size(), QSize(192, 64));
    // The font belongs to the whole application, and the tests that follow expect the designed
    // sizes.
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
    // A negative number alone doesn't mean unknown; only the special value -1000 does. So -50 is
    // shown as an amount, with the German decimal comma.
    QTest::newRow("a small negative balance is known")
        << -50 << QStringLiteral("beträgt -0,50") << QStringLiteral("Guthabeneinheiten");
    QTest::newRow("no information") << -1000 << QStringLiteral("Keine Informationen")
                                    << QStringLiteral("     verfügbar.");
  }
  void texts() {
    QFETCH(int, druckQuota);
    // Until a balance is known the window says so; never "0,00", which would read as used up.
    quota.DruckQuota = -1000;
    auto form = MakeForm();
    QCOMPARE(form->Label1.text(), QStringLiteral("Ihr aktuelles Druckkontingent:"));
    QCOMPARE(form->Label3.text(), QStringLiteral("Keine Informationen"));
    QCOMPARE(form->Label2.text(), QStringLiteral("     verfügbar."));
    // Refreshed while hidden: the labels are current before the window shows.
    quota.DruckQuota = druckQuota;
    // The test writes the number straight into the tracker, so it has to ask for the refresh
    // itself.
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
    // At y = 62 the point lies below the last label, which ends at 58, so this click goes to the
    // window itself.
    QTest::mouseDClick(form.get(), Qt::LeftButton, {}, QPoint(100, 62));
    // Four clicks, four calls: a click on a label must reach the callback, but not once for the
    // label and again for the window.
    QCOMPARE(doubleClicks, 4);
  }

  void rightClickAsksForTheTrayMenu() {
    auto form = MakeForm();
    form->show();
    QList<QPoint> asked;
    connect(form.get(), &TDForm::menuRequested, this, [&asked](QPoint at) { asked.append(at); });
    QList<QPoint> expected;
    for (QWidget* target :
         std::initializer_list<QWidget*>{form.get(), &form->Label1, &form->Label3, &form->Label2}) {
      // The same local point lies elsewhere on the screen for each label, so the comparison at the
      // end shows that the request carries the global position of the click.
      const QPoint at = target->mapToGlobal(QPoint(5, 5));
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), at);
      QApplication::sendEvent(target, &event);
      expected.append(at);
      // The window's own menu would be a popup; the tray menu is the main window's to open.
      QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }
    QCOMPARE(asked, expected);
  }

  void dragMovesTheWindowForTheSession_data() {
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<bool>("moved");
    QTest::newRow("a drag moves it") << QPoint(-300, 200) << true;
    QTest::newRow("a wobble of a click moves nothing") << QPoint(1, 1) << false;
  }
  void dragMovesTheWindowForTheSession() {
    // The drag moves the window by the full distance, while (1, 1) counts as part of a click and
    // must neither move it nor report a place.
    QFETCH(QPoint, by);
    QFETCH(bool, moved);
    auto form = MakeForm();
    form->show();
    const QPoint corner = form->pos();
    QList<DesktopPlace> chosen;
    connect(form.get(), &TDForm::placeChosen, this, [&chosen](DesktopPlace place) { chosen.append(place); });
    // Grabbed by its middle line, as a user takes it.
    QTest::mousePress(&form->Label3, Qt::LeftButton, {}, QPoint(20, 5));
    // In a move event the button that caused it is none, and the held left button stands in the
    // set of pressed ones. The global point is taken before the window moves.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 5) + by, form->Label3.mapToGlobal(QPointF(20, 5) + by),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form->Label3, &move);
    // After a drag the label has moved along, so this local point lies further on by the same
    // distance again. The expected corner + by shows that the release adds no movement of its own.
    QTest::mouseRelease(&form->Label3, Qt::LeftButton, {}, QPoint(20, 5) + by);
    const QPoint place = moved ? corner + by : corner;
    QCOMPARE(form->pos(), place);
    const QList<DesktopPlace> expected =
        moved ? QList<DesktopPlace>{DesktopPlace{place.x(), place.y()}} : QList<DesktopPlace>{};
    QCOMPARE(chosen, expected);
    // Shown again, it stays where it was put, not in its corner.
    form->hide();
    // With the positive YPos from init, the corner is the same at the first and at later showings,
    // so the row that moves nothing can compare with the first place.
    form->show();
    QCOMPARE(form->pos(), place);
  }

  void placeFromAnEarlierSession_data() {
    QTest::addColumn<QPoint>("kept");
    QTest::addColumn<QPoint>("shownAt");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint corner = area.topLeft() + QPoint(area.width() - 10 - 192, 10);
    QTest::newRow("on the screen: there") << QPoint(100, 200) << QPoint(100, 200);
    // 150 pixels from the right edge is too little for a width of 192, but the centre is still on
    // the screen. The window moves left just far enough to fit: right() + 1 - 192.
    QTest::newRow("partly off the screen: moved onto it")
        << QPoint(area.right() - 150, 200) << QPoint(area.right() + 1 - 192, 200);
    QTest::newRow("off every screen: the corner of XPos and YPos") << QPoint(5000, 200) << corner;
    // With such numbers the window's far edge lies outside the range of an int, so the check has
    // to cope with that.
    QTest::newRow("far off: the corner") << QPoint(INT32_MIN, INT32_MAX) << corner;
  }
  void placeFromAnEarlierSession() {
    QFETCH(QPoint, kept);
    auto form = MakeForm();
    // Set before the first showing, which is when the kept place is checked against the screens.
    form->SetUserPlace(DesktopPlace{kept.x(), kept.y()});
    form->show();
    QTEST(form->pos(), "shownAt");
  }

  void onSomeArea_data() {
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QPoint>("keptAt");
    // Two screens side by side, the right one lower and smaller.
    QTest::newRow("on the left screen") << QPoint(100, 100) << true << QPoint(100, 100);
    QTest::newRow("on the right screen") << QPoint(2000, 500) << true << QPoint(2000, 500);
    // The centre decides: 1830 + 96 = 1926 lies past the border at 1920, so the right screen takes
    // the window and its left edge moves to 1920.
    QTest::newRow("centre on the right one, moved wholly onto it")
        << QPoint(1830, 500) << true << QPoint(1920, 500);
    // The centre is at y = 100 + 32 = 132, but the right screen begins at 300.
    QTest::newRow("centre above the right one: on none") << QPoint(2000, 100) << false << QPoint();
    QTest::newRow("left of both") << QPoint(-500, 100) << false << QPoint();
  }
  void onSomeArea() {
    QFETCH(QPoint, place);
    QFETCH(bool, kept);
    const std::optional<WindowPlace> on =
        OnSomeArea({place.x(), place.y()}, 192, 64, {{0, 0, 1920, 1080}, {1920, 300, 1280, 720}});
    QCOMPARE(on.has_value(), kept);
    // Without a place there is nothing to read from the optional. The comparison above has already
    // ended the test if kept and the result disagree.
    if (kept) QTEST(QPoint(on->Left, on->Top), "keptAt");
  }
};

// The generated main creates the application object before the tests run, which the fonts, screens
// and windows used above need.
QTEST_MAIN(TestDesktopWindow)
#include "test_u_desktop.moc"
