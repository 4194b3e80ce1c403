#include "app/log.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace qm {

namespace {

// Every line end inside the text (CR LF, LF or CR) becomes CR LF, and the line ends with one.
void AppendWithCrLf(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out.push_back(c);
    }
  }
  out += "\r\n";
}

// Opens the log for appending; a new file is readable and writable by its owner only.
std::FILE* OpenForAppend(const std::string& path) {
  std::error_code ec;
  const bool existed = std::filesystem::exists(path, ec);
  std::FILE* file = std::fopen(path.c_str(), "a+b");
  if (file != nullptr && !existed) {
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
  }
  return file;
}

// True when the file is empty or its last byte ends a line.
bool EndsWithLineEnd(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return true;
  if (std::ftell(file) <= 0) return true;
  if (std::fseek(file, -1, SEEK_END) != 0) return true;
  const int last = std::fgetc(file);
  return last == '\n' || last == '\r' || last == EOF;
}

}  // namespace

Log::Log(const RegionalSettings& regional, Clock clock)
    : regional_(regional), clock_(clock ? std::move(clock) : Clock(&LocalNow)) {}

void Log::Configure(bool debug, std::string logDateiPfad) {
  debug_ = debug;
  logDateiPfad_ = std::move(logDateiPfad);
}

std::string Log::TimeStamp(const std::tm& t) const {
  std::string stamp = FormatDateTime(regional_.ShortDateFormat, t);
  // The first second after midnight carries the date alone.
  if (t.tm_hour != 0 || t.tm_min != 0 || t.tm_sec != 0) {
    stamp.push_back(' ');
    stamp += FormatDateTime(regional_.LongTimeFormat, t);
  }
  return stamp;
}

void Log::LogMsg(std::string_view text) noexcept {
  if (debug_) WindowLine(text);
  if (!logDateiPfad_.empty()) WriteLogFile(text);
}

void Log::DebugLine(std::string_view text) noexcept {
  if (debug_) WindowLine(text);
}

void Log::WindowLine(std::string_view text) noexcept {
  if (!logMemo_) return;
  try {
    logMemo_(text);
  } catch (...) {
    // A window that cannot take the line must not stop the caller.
  }
}

void Log::WriteLogFile(std::string_view text) noexcept {
  if (logDateiPfad_.empty()) return;
  try {
    std::FILE* file = OpenForAppend(logDateiPfad_);
    if (file == nullptr) return;
    std::string line;
    line.reserve(text.size() + 40);
    if (!EndsWithLineEnd(file)) line += "\r\n";
    line += TimeStamp(clock_());
    line.push_back(' ');
    AppendWithCrLf(line, text);
    // One write per line, so a reader never sees half a stamp.
    std::fseek(file, 0, SEEK_END);
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
  } catch (...) {
    // The log reports nothing about itself; the caller goes on.
  }
}

}  // namespace qm
