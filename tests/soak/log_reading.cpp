/*
 * Turns the text of a log file into messages and notes where its format is broken. ReadLog cuts
 * the text at CR LF and asks StampLength whether a line opens with a date. Such a line starts a
 * new message, stored without its stamp; a line without one continues the message before it.
 * Format errors go into a short list of faults and do not stop the reading. The two counting
 * methods then work on the joined messages, not on single lines.
 */
#include "tests/soak/log_reading.h"

#include <algorithm>

namespace qm::soak {

namespace {

constexpr std::size_t kMaxFaults = 10;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits at pos, between min and max of them; the position after them, or npos.
std::size_t Digits(std::string_view text, std::size_t pos, std::size_t min, std::size_t max) {
  // Stops at max even if more digits follow. The caller then meets a digit where it wants a
  // separator or a blank, so "12345" fails as a year of four.
  std::size_t end = pos;
  while (end < text.size() && end - pos < max && IsDigit(text[end])) ++end;
  return end - pos >= min ? end : std::string_view::npos;
}

// Three numbers joined by one of the separators; the position after them, or npos.
std::size_t Triple(std::string_view text, std::size_t pos, std::string_view separators,
                   std::size_t maxDigits) {
  // The two separators need not be the same. The npos from a failed step ends the loop and is
  // passed on as the result.
  pos = Digits(text, pos, 1, maxDigits);
  for (int i = 0; i < 2 && pos != std::string_view::npos; ++i) {
    if (pos >= text.size() || separators.find(text[pos]) == std::string_view::npos)
      return std::string_view::npos;
    pos = Digits(text, pos + 1, 1, maxDigits);
  }
  return pos;
}

void AddFault(LogReading& reading, std::string fault) {
  if (reading.faults.size() < kMaxFaults) reading.faults.push_back(std::move(fault));
}

}  // namespace

std::size_t StampLength(std::string_view line) {
  const std::size_t date = Triple(line, 0, "./-", 4);
  if (date == std::string_view::npos || date >= line.size() || line[date] != ' ') return 0;
  // The first second after midnight carries the date alone.
  const std::size_t time = Triple(line, date + 1, ":.", 2);
  // For "2024-01-02 03:04:05 text" date is 10 and time is 19, so the result is 20; without the
  // time it is 11.
  if (time != std::string_view::npos && time < line.size() && line[time] == ' ') return time + 1;
  return date + 1;
}

LogReading ReadLog(std::string_view file) {
  LogReading reading;
  std::size_t pos = 0;
  while (pos < file.size()) {
    std::size_t end = file.find("\r\n", pos);
    if (end == std::string_view::npos) {
      AddFault(reading, "the last line has no CR LF: " + std::string(file.substr(pos, 80)));
      // With end at the file's size, pos moves past it below and the loop ends after this line.
      end = file.size();
    }
    const std::string_view line = file.substr(pos, end - pos);
    const std::size_t stray = line.find_first_of("\r\n");
    if (stray != std::string_view::npos) {
      AddFault(reading, "a line end other than CR LF in line " + std::to_string(reading.lines + 1));
    }
    const std::size_t stamp = StampLength(line);
    if (stamp > 0) {
      reading.messages.emplace_back(line.substr(stamp));
    } else if (reading.messages.empty()) {
      AddFault(reading, "the first line has no time stamp: " + std::string(line.substr(0, 80)));
      // Kept as a message despite the fault, so that following lines without a stamp have one to
      // join.
      reading.messages.emplace_back(line);
    } else {
      reading.messages.back().append("\r\n").append(line);
    }
    ++reading.lines;
    pos = end + 2;
  }
  return reading;
}

std::size_t LogReading::Count(std::string_view text) const {
  return static_cast<std::size_t>(std::count(messages.begin(), messages.end(), text));
}

std::size_t LogReading::CountStartingWith(std::string_view prefix) const {
  return static_cast<std::size_t>(std::count_if(
      messages.begin(), messages.end(),
      [prefix](const std::string& m) { return std::string_view(m).substr(0, prefix.size()) == prefix; }));
}

}  // namespace qm::soak
