#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qm {

// Paths are UTF-8 text inside the program; the system's own form (UTF-16 on Windows) exists
// only at the call that opens or examines the file, so that a folder named "Prüfung" works
// whatever the system's narrow code page is. A text that is no UTF-8 gives the empty path,
// which names no file.
std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace qm
