#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qm::soak {

// A log file taken apart into its messages: a line that starts with a time stamp begins a
// message; every other line continues the message before it (a text with line ends inside).
struct LogReading {
  // Message texts without their stamps, continuation lines joined by CR LF.
  std::vector<std::string> messages;
  std::size_t lines = 0;
  // Everything that breaks the file's form: stray line ends, a line without stamp at the
  // start, an unterminated last line. The first few only.
  std::vector<std::string> faults;

  std::size_t Count(std::string_view text) const;
  std::size_t CountStartingWith(std::string_view prefix) const;
};

LogReading ReadLog(std::string_view file);

// The length of the time stamp and its blank at the start of a line, 0 when there is none:
// a short date of three numbers with '.', '/' or '-', then optionally the time, then " ".
std::size_t StampLength(std::string_view line);

}  // namespace qm::soak
