#include "ui/tray_pictures.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

namespace qm {

namespace {

const QColor kOutline(0x20, 0x20, 0x20);

struct LightColours {
  QColor sign;
  QColor ground;
};

LightColours ColoursOf(TrafficLight light) {
  switch (light) {
    case TrafficLight::Gruen:
      return {QColor(0x00, 0xFF, 0x00), Qt::white};
    case TrafficLight::Gelb:
      return {QColor(0xFF, 0xFF, 0x00), QColor(0xC0, 0xC0, 0xC0)};
    case TrafficLight::Rot:
      break;
  }
  return {QColor(0xFF, 0x00, 0x00), Qt::white};
}

// Drawn as lines rather than from a font, so it looks the same wherever the program runs.
// A thin dark outline keeps the sign readable on its ground (yellow on light grey most of
// all); it lies outside the strokes, so their fill stays the light's pure colour.
QPixmap EuroSign(int size, const LightColours& colours) {
  QPixmap pixmap(size, size);
  pixmap.fill(colours.ground);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  const QRectF ring(0.28 * s, 0.16 * s, 0.62 * s, 0.68 * s);
  QPainterPath lines;
  lines.arcMoveTo(ring, 50);
  lines.arcTo(ring, 50, 260);
  lines.moveTo(0.10 * s, 0.42 * s);
  lines.lineTo(0.62 * s, 0.42 * s);
  lines.moveTo(0.10 * s, 0.60 * s);
  lines.lineTo(0.58 * s, 0.60 * s);
  QPainterPathStroker stroker;
  stroker.setWidth(std::max<qreal>(1.6, s / 8.0));
  stroker.setCapStyle(Qt::FlatCap);
  const QPainterPath sign = stroker.createStroke(lines).simplified();
  const qreal outline = std::max<qreal>(1.0, s / 24.0);
  painter.strokePath(sign, QPen(kOutline, 2 * outline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.fillPath(sign, colours.sign);
  return pixmap;
}

}  // namespace

QIcon BuiltInTrayIcon(TrafficLight light) {
  const LightColours colours = ColoursOf(light);
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64}) icon.addPixmap(EuroSign(size, colours));
  return icon;
}

QIcon LoadTrayPicture(const std::string& path) {
  const QString file = QString::fromStdString(path);
  // QIcon takes any file name and fails only when painted; ask the reader first.
  QImageReader reader(file);
  if (!reader.canRead()) return {};
  QIcon icon(file);
  if (icon.availableSizes().isEmpty()) return {};
  return icon;
}

}  // namespace qm
