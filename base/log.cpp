#include "base/log.h"

#include <string>

#include "base/log_file.h"
#include "base/regional.h"

namespace qm {

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1024} * 1024;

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

// The text as a target takes it: whole up to bound bytes; beyond, its head, cut before a
// UTF-8 sequence rather than inside it, and its full size. Storage holds a cut text.
std::string_view Bounded(std::string_view text, std::size_t bound, std::string& storage) {
  if (text.size() <= bound) return text;
  std::size_t cut = bound;
  while (cut > 0 && bound - cut < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  storage.assign(text.substr(0, cut));
  storage += " [gekürzt, ganze Länge: " + std::to_string(text.size()) + " Bytes]";
  return storage;
}

}  // namespace

Log::Log(const RegionalSettings& regional, Clock clock, LogLimits limits)
    : regional_(regional),
      clock_(clock ? std::move(clock) : Clock(&LocalNow)),
      limits_(limits),
      file_(std::make_unique<LogFile>()) {}

Log::~Log() = default;
Log::Log(Log&& other) noexcept = default;

void Log::Configure(bool debug, std::string logDateiPfad, std::uint32_t logDateiMaxMB) {
  debug_ = debug;
  logDateiPfad_ = std::move(logDateiPfad);
  file_->Configure(logDateiPfad_, logDateiMaxMB * kMiB);
}

const std::string& Log::FileTrouble() const { return file_->Trouble(); }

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
    std::string cut;
    logMemo_(Bounded(text, limits_.windowText, cut));
  } catch (...) {  // NOLINT(bugprone-empty-catch)
    // A window that cannot take the line must not stop the caller.
  }
}

void Log::WriteLogFile(std::string_view text) noexcept {
  if (logDateiPfad_.empty()) return;
  try {
    std::string cut;
    const std::string_view shown = Bounded(text, limits_.fileText, cut);
    std::string line = TimeStamp(clock_());
    line.reserve(line.size() + shown.size() + 8);
    line.push_back(' ');
    AppendWithCrLf(line, shown);
    file_->Append(line);
  } catch (...) {  // NOLINT(bugprone-empty-catch)
    // The log reports nothing about itself; the caller goes on.
  }
}

}  // namespace qm
