#include "ui/screen_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "ui/window_position.h"

namespace qm {

void PlaceInWorkArea(QWidget& window, std::int32_t xPos, std::int32_t yPos) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableVirtualGeometry();
  const WindowPlace place = CornerPosition(xPos, yPos, {area.left(), area.top(), area.width(), area.height()},
                                           window.width(), window.height());
  window.move(place.Left, place.Top);
}

}  // namespace qm
