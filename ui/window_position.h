#pragma once

#include <cstdint>

namespace qm {

struct WindowPlace {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
};

// XPos and YPos above 0 count from the left and top edges of the screen; 0 and below
// count from the right and bottom edges, so that 0 puts the window flush against them.
WindowPlace CornerPosition(std::int32_t xPos, std::int32_t yPos, std::int32_t screenWidth,
                           std::int32_t screenHeight, std::int32_t width, std::int32_t height);

}  // namespace qm
