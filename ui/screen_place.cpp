/*
 * Moves windows to places on the screens, in the coordinates of Qt's virtual desktop. Each mover
 * collects the available area or areas, lets CornerPosition, OnSomeArea or InsideArea work out the
 * place, and applies it with move. The first two movers pass the window's size without its frame,
 * while KeepInLandingArea passes the size from OuterSize.
 */
#include "ui/screen_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <optional>
#include <vector>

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

bool PlaceOnSomeScreen(QWidget& window, std::int32_t left, std::int32_t top) {
  std::vector<WorkArea> areas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->availableGeometry();
    areas.push_back({area.left(), area.top(), area.width(), area.height()});
  }
  const std::optional<WindowPlace> place = OnSomeArea({left, top}, window.width(), window.height(), areas);
  if (!place) return false;
  window.move(place->Left, place->Top);
  return true;
}

QRect LandingArea(const QWidget& window) {
  // No screen is found when the corner lies beyond all monitors or in a gap between them.
  const QScreen* landing = QGuiApplication::screenAt(window.pos());
  return (landing ? landing : window.screen())->availableGeometry();
}

QSize OuterSize(const QWidget& window) {
  // More than the title bar and frame of the usual window managers take, at any scale.
  constexpr QSize kFrameAllowance(16, 48);
  const QSize outer = window.frameGeometry().size();
  // Equal sizes are taken to mean that the frame is not yet known: a window of 400 by 300 then
  // counts as 416 by 348. A window that really has no frame gets the same allowance.
  return outer != window.size() ? outer : window.size() + kFrameAllowance;
}

void KeepInLandingArea(QWidget& window) {
  const QRect area = LandingArea(window);
  const QSize frame = OuterSize(window);
  // x() and y() give the corner of the frame, not of the contents, so they belong with the outer
  // size.
  const WindowPlace place = InsideArea({window.x(), window.y()}, frame.width(), frame.height(),
                                       {area.left(), area.top(), area.width(), area.height()});
  window.move(place.Left, place.Top);
}

}  // namespace qm
