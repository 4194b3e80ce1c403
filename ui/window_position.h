#pragma once

#include <cstdint>
#include <optional>
#include <vector>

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

// Where a window of the given size at place lies wholly inside the area, moved as little as
// possible; a window larger than the area keeps its top left corner in it, so its title bar
// and the controls at the top stay in reach.
WindowPlace InsideArea(WindowPlace place, std::int32_t width, std::int32_t height, const WorkArea& area);

// A place the user chose, kept where it still lies on a screen: moved wholly into the area that
// holds the window's centre. Nothing when the centre lies on none of the areas (a screen gone
// or smaller since), so the window takes its configured place instead.
std::optional<WindowPlace> OnSomeArea(WindowPlace place, std::int32_t width, std::int32_t height,
                                      const std::vector<WorkArea>& areas);

}  // namespace qm
