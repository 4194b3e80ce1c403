#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "app/regional.h"

namespace qm {

// The log: a window target (bound by the debug window) and an optional log file.
class Log {
 public:
  using Sink = std::function<void(std::string_view)>;
  using Clock = std::function<std::tm()>;

  // The clock defaults to the local time of the system.
  explicit Log(const RegionalSettings& regional, Clock clock = {});

  // Fixed once by the configuration step.
  void Configure(bool debug, std::string logDateiPfad);
  bool Debug() const { return debug_; }
  bool DebugOrLog() const { return debug_ || !logDateiPfad_.empty(); }
  const std::string& LogDateiPfad() const { return logDateiPfad_; }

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
  std::string TimeStamp(const std::tm& t) const;

 private:
  const RegionalSettings& regional_;
  Clock clock_;
  bool debug_ = false;
  std::string logDateiPfad_;
  Sink logMemo_;
};

}  // namespace qm
