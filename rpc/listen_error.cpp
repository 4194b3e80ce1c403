/*
 * Formats a socket failure for the log and picks out the listen failures the user must be told of,
 * judging by step and number alone.
 */
#include "rpc/listen_error.h"

namespace qm {

namespace {

constexpr int kAddressInUse = 10048;
constexpr int kAccessDenied = 10013;

const char* StepName(SocketFailure::Step step) {
  switch (step) {
    case SocketFailure::Step::Listen:
      return "listen";
    case SocketFailure::Step::Accept:
      return "accept";
    case SocketFailure::Step::Send:
      return "send";
    case SocketFailure::Step::Receive:
      return "receive";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

}  // namespace

std::string SocketFailure::Text() const {
  return std::string(StepName(step)) + ": [" + std::to_string(number) + "] " + message;
}

std::optional<ListenError> ListenErrorToShow(const SocketFailure& failure) {
  // The same number at another step, such as 10013 from a send, is left to the log.
  if (failure.step != SocketFailure::Step::Listen) return std::nullopt;
  if (failure.number == kAddressInUse) return ListenError::PortInUse;
  if (failure.number == kAccessDenied) return ListenError::PortNeedsAdmin;
  return std::nullopt;
}

}  // namespace qm
