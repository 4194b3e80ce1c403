#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// Where the user dragged the desktop info window: its top left corner, in the screen's
// coordinates. Kept across sessions in the user's state folder as one line "LEFT TOP".
struct DesktopPlace {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  friend bool operator==(const DesktopPlace&, const DesktopPlace&) = default;
};

// The file that keeps the place: quotamelder/desktop-place in XDG_STATE_HOME, by default
// HOME/.local/state. Empty when neither is an absolute path, as the XDG rules ignore others.
std::string DesktopPlaceFile(std::string_view stateHome, std::string_view home);

// The place the text holds: two decimal integers and nothing else but blanks and one line
// end. Nothing for any other text.
std::optional<DesktopPlace> ParseDesktopPlace(std::string_view text);
std::string DesktopPlaceText(DesktopPlace place);

// Nothing when the file is missing, unreadable or holds no place.
std::optional<DesktopPlace> ReadDesktopPlace(const std::string& path);
// Replaces the file whole (a new file renamed over the old one), its folders made as needed;
// false when that fails, and the old file, if any, stays as it was.
bool WriteDesktopPlace(const std::string& path, DesktopPlace place);

}  // namespace qm
