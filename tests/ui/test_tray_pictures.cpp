/*
 * Checks the conversion between packed colour numbers and QColor, the built-in picture of each
 * traffic light, and the loading of picture files. The drawn pictures are sampled at places given
 * in percent of their size, so the same checks serve each size the icon offers. Picture files are
 * made in a temporary folder that goes away with its test. The tests share no state and do not
 * depend on their order.
 */
#include <QImageWriter>
#include <QtTest>

#include "base/settings.h"
#include "ui/colors.h"
#include "ui/tray_pictures.h"

using namespace qm;

Q_DECLARE_METATYPE(qm::TrafficLight)

namespace {

// From a pixel of the sign, past its pure colour in the direction of step: the brightest
// channel of the darkest of the next two pixels (a blend with white or light grey stays at 192 or more).
int DarkestBeyond(const QImage& picture, QPoint at, QPoint step, const QColor& sign) {
  while (picture.valid(at) && picture.pixelColor(at) == sign) at += step;
  // Stays 255 when the sign reaches the edge of the picture, so a missing outline there does not
  // pass as a dark one.
  int darkest = 255;
  for (int i = 0; i < 2 && picture.valid(at); ++i, at += step) {
    const QColor colour = picture.pixelColor(at);
    // A pixel is as dark as its brightest channel: pure yellow (255, 255, 0) counts as 255, and
    // only a pixel low in all three channels counts as dark.
    darkest = std::min(darkest, std::max({colour.red(), colour.green(), colour.blue()}));
  }
  return darkest;
}

}  // namespace

class TestTrayPictures : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void platformColours_data() {
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QColor>("color");
    QTest::newRow("red is the lowest byte") << quint32{0x0000FF} << QColor(255, 0, 0);
    QTest::newRow("blue is the third byte") << quint32{0xFF0000} << QColor(0, 0, 255);
    // 32768 is 0x008000, so the middle byte is 0x80 = 128.
    QTest::newRow("green from the configuration default") << quint32{32768} << QColor(0, 128, 0);
    // Three different bytes show up any swap: C0 is red, 80 green, 40 blue.
    QTest::newRow("a mixed colour") << quint32{0x4080C0} << QColor(0xC0, 0x80, 0x40);
  }
  void platformColours() {
    QFETCH(quint32, value);
    QFETCH(QColor, color);
    QCOMPARE(ColorFromPlatform(value), color);
    QCOMPARE(PlatformFromColor(color), value);
  }

  void desktopBackgroundCode() {
    // This value is a code for the desktop's colour and is not to be taken apart into bytes.
    QCOMPARE(ColorFromPlatform(kClBackground), DesktopBackgroundColor());
    QVERIFY(DesktopBackgroundColor().isValid());
  }

  void builtInPictures_data() {
    QTest::addColumn<TrafficLight>("light");
    QTest::addColumn<QColor>("sign");
    QTest::addColumn<QColor>("ground");
    QTest::newRow("green on white") << TrafficLight::Gruen << QColor(0, 255, 0) << QColor(Qt::white);
    QTest::newRow("yellow on light grey")
        << TrafficLight::Gelb << QColor(255, 255, 0) << QColor(192, 192, 192);
    QTest::newRow("red on white") << TrafficLight::Rot << QColor(255, 0, 0) << QColor(Qt::white);
  }
  void builtInPictures() {
    QFETCH(TrafficLight, light);
    QFETCH(QColor, sign);
    QFETCH(QColor, ground);
    const QIcon icon = BuiltInTrayIcon(light);
    // The exact list in this order: a size added to the icon has to be added here too.
    QCOMPARE(icon.availableSizes(),
             (QList<QSize>{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));
    for (const QSize& size : icon.availableSizes()) {
      // Asked for in a size the icon holds, so no scaling blends the colours compared below.
      const QImage picture = icon.pixmap(size).toImage();
      QCOMPARE(picture.pixelColor(0, 0), ground);
      // The left end of the upper bar of the euro sign.
      const int s = size.width();
      // Whole-number division rounds down: for 16 pixels this is (3, 6), for 64 it is (12, 26).
      const QPoint barEnd(s * 20 / 100, s * 42 / 100);
      QCOMPARE(picture.pixelColor(barEnd), sign);
      // The dark outline: above the upper bar and beyond its left end, where the ground was.
      QVERIFY2(DarkestBeyond(picture, {s * 35 / 100, s * 42 / 100}, {0, -1}, sign) < 160, "outlined above");
      // The limit of 160 lies below both grounds, white with 255 and light grey with 192, so bare
      // ground does not pass.
      QVERIFY2(DarkestBeyond(picture, barEnd, {-1, 0}, sign) < 160, "outlined at the end");
      QSet<QRgb> colours;
      for (int y = 0; y < s; ++y) {
        for (int x = 0; x < s; ++x) colours.insert(picture.pixel(x, y));
      }
      QVERIFY2(colours.size() >= 2, "the sign is drawn");
    }
  }

  void configuredPictureFiles() {
    QTemporaryDir dir;
    const QString ico = dir.filePath(QStringLiteral("gruen.ico"));
    QImage image(32, 32, QImage::Format_ARGB32);
    // One colour throughout, so that any pixel can be compared after loading.
    image.fill(Qt::blue);
    QImageWriter writer(ico, "ico");
    QVERIFY2(writer.write(image), qPrintable(writer.errorString()));
    const QIcon loaded = LoadTrayPicture(ico.toStdString());
    QVERIFY(!loaded.isNull());
    QCOMPARE(loaded.pixmap(32, 32).toImage().pixelColor(5, 5), QColor(Qt::blue));

    const QString junk = dir.filePath(QStringLiteral("kaputt.ico"));
    QFile file(junk);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keine Bilddatei");
    // Closed first, so that the text is in the file when it is loaded.
    file.close();
    QVERIFY(LoadTrayPicture(junk.toStdString()).isNull());
    // A QIcon made straight from a path need not be null when the file is missing. Here a broken
    // file, a missing one and a folder all have to give a null icon.
    QVERIFY(LoadTrayPicture(dir.filePath(QStringLiteral("fehlt.ico")).toStdString()).isNull());
    QVERIFY(LoadTrayPicture(dir.path().toStdString()).isNull());
  }
};

QTEST_MAIN(TestTrayPictures)
#include "test_tray_pictures.moc"
