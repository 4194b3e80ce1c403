#pragma once

#include <optional>
#include <string>

namespace qm {

// A failed step of the listener or of one of its connections, as values: what the log shows
// is made from them, and what the program does is decided by them, never by a text.
struct SocketFailure {
  enum class Step { Listen, Accept, Send, Receive };
  Step step = Step::Listen;
  // The Windows Sockets number on every platform, so that an address in use is 10048 wherever it runs.
  int number = 0;
  // The system's own words.
  std::string message;

  // "operation: [number] message", as the log shows it.
  [[nodiscard]] std::string Text() const;
};

// Why the listen failed, where that leaves the workstation without print monitoring.
enum class ListenError {
  PortInUse,       // another program holds the port (10048)
  PortNeedsAdmin,  // a normal user may not open one below 1024 (10013)
};

// The failure's reason when the user must be told in the listen-error box; nothing when the
// log line is enough (any other step or number).
std::optional<ListenError> ListenErrorToShow(const SocketFailure& failure);

}  // namespace qm
