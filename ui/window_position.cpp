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

// The start of a span of the given size, moved as little as possible into [areaStart, areaStart + areaSize).
std::int32_t Inside(std::int32_t start, std::int32_t size, std::int32_t areaStart, std::int32_t areaSize) {
  const std::int64_t last = std::int64_t{areaStart} + areaSize - size;
  return static_cast<std::int32_t>(std::max<std::int64_t>(areaStart, std::min<std::int64_t>(start, last)));
}

}  // namespace

WindowPlace CornerPosition(std::int32_t xPos, std::int32_t yPos, const WorkArea& area, std::int32_t width,
                           std::int32_t height) {
  return {FromEdge(xPos, area.Left, area.Width, width), FromEdge(yPos, area.Top, area.Height, height)};
}

WindowPlace InsideArea(WindowPlace place, std::int32_t width, std::int32_t height, const WorkArea& area) {
  return {Inside(place.Left, width, area.Left, area.Width), Inside(place.Top, height, area.Top, area.Height)};
}

std::optional<WindowPlace> OnSomeArea(WindowPlace place, std::int32_t width, std::int32_t height,
                                      const std::vector<WorkArea>& areas) {
  const std::int64_t x = std::int64_t{place.Left} + width / 2;
  const std::int64_t y = std::int64_t{place.Top} + height / 2;
  for (const WorkArea& area : areas) {
    if (x >= area.Left && x < std::int64_t{area.Left} + area.Width && y >= area.Top &&
        y < std::int64_t{area.Top} + area.Height) {
      return InsideArea(place, width, height, area);
    }
  }
  return std::nullopt;
}

}  // namespace qm
