#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class LogFile;
struct RegionalSettings;

// logDateiMaxMB when the configuration gives none: at 10 MiB the log file starts anew.
inline constexpr std::uint32_t kDefaultLogDateiMaxMB = 10;

// How much of one text each target takes; beyond it the text is cut and its full size named.
struct LogLimits {
  // "Received:" blocks and the framing complaints can carry a whole request.
  std::size_t fileText = std::size_t{64} * 1024;
  // The window's text area lays out a long line slowly, and the program waits for it.
  std::size_t windowText = std::size_t{4} * 1024;
};

// The log: a window target (bound by the debug window) and an optional log file.
class Log {
 public:
  using Sink = std::function<void(std::string_view)>;
  using Clock = std::function<std::tm()>;

  // The clock defaults to the local time of the system.
  explicit Log(const RegionalSettings& regional, Clock clock = {}, LogLimits limits = {});
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;
  Log(Log&& other) noexcept;
  Log& operator=(Log&&) = delete;

  // Fixed once by the configuration step. logDateiMaxMB: the file's size limit, 0 for none.
  void Configure(bool debug, std::string logDateiPfad, std::uint32_t logDateiMaxMB = kDefaultLogDateiMaxMB);
  [[nodiscard]] bool Debug() const { return debug_; }
  [[nodiscard]] bool DebugOrLog() const { return debug_ || !logDateiPfad_.empty(); }
  [[nodiscard]] const std::string& LogDateiPfad() const { return logDateiPfad_; }
  // Why the log file's last line was not written; empty once one was.
  [[nodiscard]] const std::string& FileTrouble() const;

  // LogMemo: the window target. Unbound until the main window first shows.
  void BindWindow(Sink memo) { logMemo_ = std::move(memo); }

  // One line to the window (when Debug is on and bound) and the file (when set). Never throws.
  void LogMsg(std::string_view text) noexcept;
  // One time-stamped line appended to the log file. Failures are swallowed.
  void WriteLogFile(std::string_view text) noexcept;
  // A debug line: straight to the window target, never to the file, only when Debug is on.
  void DebugLine(std::string_view text) noexcept;
  // A line for the window target alone, whatever Debug says (the content-type complaint).
  void WindowLine(std::string_view text) noexcept;

  // The stamp as it starts a file line: short date, and " " + long time unless it is 00:00:00.
  [[nodiscard]] std::string TimeStamp(const std::tm& t) const;

 private:
  const RegionalSettings& regional_;
  Clock clock_;
  LogLimits limits_;
  bool debug_ = false;
  std::string logDateiPfad_;
  // Behind a pointer, so that only the log itself depends on how the file is kept.
  std::unique_ptr<LogFile> file_;
  Sink logMemo_;
};

}  // namespace qm
