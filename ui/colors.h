#pragma once

#include <QColor>
#include <cstdint>

namespace qm {

// A platform colour value (red in the lowest byte, then green, then blue) as Qt's colour;
// kClBackground gives the desktop background colour.
QColor ColorFromPlatform(std::uint32_t value);

// Qt's colour as a platform colour value.
std::uint32_t PlatformFromColor(const QColor& color);

// What kClBackground stands for.
QColor DesktopBackgroundColor();

}  // namespace qm
