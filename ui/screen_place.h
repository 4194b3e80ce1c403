#pragma once

#include <cstdint>

class QWidget;

namespace qm {

// Moves the window to CornerPosition of its current size within the work area of the
// virtual screen (all monitors, less the panels that reserve space; the whole screen where
// nothing is reserved), so that no window covers a panel or the tray on it.
void PlaceInWorkArea(QWidget& window, std::int32_t xPos, std::int32_t yPos);

}  // namespace qm
