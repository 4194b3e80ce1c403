#pragma once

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

// The message box for a failure, or the empty text when it needs none: only a listen that
// failed because another program holds the port (10048), or because a normal user may not
// open one below 1024 (10013), leaves the workstation without print monitoring.
std::string ListenErrorBoxText(const SocketFailure& failure, int port);

}  // namespace qm
