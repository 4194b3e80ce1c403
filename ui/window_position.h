#pragma once

#include <cstdint>

namespace qm {

struct WindowPlace {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
};

// The part of the screen that windows may use: the whole screen less the desktop's panels.
struct WorkArea {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// XPos and YPos above 0 count from the left and top edges of the work area; 0 and below
// count from its right and bottom edges, so that 0 puts the window flush against them.
WindowPlace CornerPosition(std::int32_t xPos, std::int32_t yPos, const WorkArea& area, std::int32_t width,
                           std::int32_t height);

}  // namespace qm
