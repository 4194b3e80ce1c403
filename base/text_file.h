#pragma once

#include <cstddef>
#include <string>

namespace qm {

enum class TextFileStatus { Ok, Missing, Unreadable };

struct TextFile {
  TextFileStatus status = TextFileStatus::Missing;
  std::string text;  // the lines joined with CR LF, a CR LF after the last one
};

// True when a file (not a folder) exists at the path.
bool FileExists(const std::string& path);

// Reads a text file as lines (CR LF, LF or CR end a line) and joins them again with CR LF.
// A path that names no regular file (nothing, a folder, a pipe) is Missing; a file that cannot
// be read is Unreadable. At most maxBytes of the file are read.
TextFile ReadTextLines(const std::string& path, std::size_t maxBytes = std::size_t{1024} * 1024);

}  // namespace qm
