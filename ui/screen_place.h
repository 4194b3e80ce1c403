#pragma once

#include <QRect>
#include <QSize>
#include <cstdint>

class QWidget;

namespace qm {

// Moves the window to CornerPosition of its current size within the work area of the
// virtual screen (all monitors, less the panels that reserve space; the whole screen where
// nothing is reserved), so that no window covers a panel or the tray on it.
void PlaceInWorkArea(QWidget& window, std::int32_t xPos, std::int32_t yPos);

// Moves the window to the place the user chose, kept on a screen (OnSomeArea of the screens'
// available areas); false, and the window stays, when the place is on no screen.
bool PlaceOnSomeScreen(QWidget& window, std::int32_t left, std::int32_t top);

// The available area (less the panels) of the screen that the window's top left corner is on,
// or of the window's own screen when that corner is on none.
QRect LandingArea(const QWidget& window);

// The window's outer size, its frame and title bar included; before the window system has told
// their size (before the first showing), the size with room for them.
QSize OuterSize(const QWidget& window);

// Moves the window just enough to lie wholly inside its LandingArea, frame and title bar included.
void KeepInLandingArea(QWidget& window);

}  // namespace qm
