#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// What the running program tells `quotamelder --status`, over the session's local socket.
struct ProgramStatus {
  bool listening = false;
  std::int32_t port = 0;
  std::string clientIP;             // DefClientIP: the one peer served, or "*"
  std::int32_t DruckQuota = -1000;  // at or below -1000: no information
  std::string lastCall;             // local time of the last call served, empty for none
  std::string lastMethod;           // its method
  std::string logFile;              // empty: no log file
  std::string logTrouble;           // why the log file's last line was not written

  bool operator==(const ProgramStatus&) const = default;
};

// The exit statuses of --status, as init scripts report a service.
inline constexpr int kStatusListens = 0;
inline constexpr int kStatusDoesNotListen = 1;
inline constexpr int kStatusNotRunning = 3;
inline constexpr int kStatusUnknown = 4;

// The reply on the local socket, and back; nothing when the bytes are no such reply.
std::string EncodeStatus(const ProgramStatus& status);
std::optional<ProgramStatus> DecodeStatus(std::string_view reply);

// What --status prints, and its exit status.
std::string StatusText(const ProgramStatus& status);
int StatusExitCode(const ProgramStatus& status);
// socket: where the session's program would answer.
std::string NotRunningText(const std::string& socket);
std::string NoAnswerText(const std::string& socket);

}  // namespace qm
