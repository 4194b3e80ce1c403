#include "ui/colors.h"

#include "base/settings.h"

namespace qm {

QColor DesktopBackgroundColor() {
  // The desktops this runs on report no background colour to programs; a dark blue keeps
  // the default white text of the desktop window readable.
  return {0x3A, 0x6E, 0xA5};
}

QColor ColorFromPlatform(std::uint32_t value) {
  if (value == kClBackground) return DesktopBackgroundColor();
  return {static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
          static_cast<int>((value >> 16) & 0xFFu)};
}

std::uint32_t PlatformFromColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return static_cast<std::uint32_t>(rgb.red()) | (static_cast<std::uint32_t>(rgb.green()) << 8) |
         (static_cast<std::uint32_t>(rgb.blue()) << 16);
}

}  // namespace qm
