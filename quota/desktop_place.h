#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/log_path.h"

namespace qm {

// Where the user dragged the desktop info window: its top left corner, in the screen's
// coordinates. Kept across sessions in the program's state folder as one line "LEFT TOP".
struct DesktopPlace {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  friend bool operator==(const DesktopPlace&, const DesktopPlace&) = default;
};

// The file that keeps the place: desktop-place in the state folder that the log uses too
// (StateFolder: XDG_STATE_HOME/quotamelder on Linux, %LOCALAPPDATA%\quotamelder on Windows),
// with the system's separators. Empty when there is no state folder.
std::string DesktopPlaceFile(const UserFolders& folders);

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
