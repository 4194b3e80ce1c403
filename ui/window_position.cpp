#include "ui/window_position.h"

#include <algorithm>
#include <limits>

namespace qm {

namespace {

// Any configured number is allowed, so the sum is taken wide and clamped.
std::int32_t FromEdge(std::int32_t pos, std::int32_t screen, std::int32_t size) {
  if (pos > 0) return pos;
  const std::int64_t place = std::int64_t{screen} + pos - size;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(place, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

WindowPlace CornerPosition(std::int32_t xPos, std::int32_t yPos, std::int32_t screenWidth,
                           std::int32_t screenHeight, std::int32_t width, std::int32_t height) {
  return {FromEdge(xPos, screenWidth, width), FromEdge(yPos, screenHeight, height)};
}

}  // namespace qm
