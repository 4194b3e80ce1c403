#include "ui/window_position.h"

#include <algorithm>
#include <limits>

namespace qm {

namespace {

// Any configured number is allowed, so the sum is taken wide and clamped.
std::int32_t FromEdge(std::int32_t pos, std::int32_t start, std::int32_t extent, std::int32_t size) {
  const std::int64_t place = pos > 0 ? std::int64_t{start} + pos : std::int64_t{start} + extent + pos - size;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(place, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

WindowPlace CornerPosition(std::int32_t xPos, std::int32_t yPos, const WorkArea& area, std::int32_t width,
                           std::int32_t height) {
  return {FromEdge(xPos, area.Left, area.Width, width), FromEdge(yPos, area.Top, area.Height, height)};
}

}  // namespace qm
