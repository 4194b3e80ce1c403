#include "rpc/listen_error.h"

namespace qm {

namespace {

constexpr const char* kPortLost = "Drucküberwachung ist ausgefallen - bitte neu anmelden!";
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
  return "";
}

}  // namespace

std::string SocketFailure::Text() const {
  return std::string(StepName(step)) + ": [" + std::to_string(number) + "] " + message;
}

std::string ListenErrorBoxText(const SocketFailure& failure, int port) {
  if (failure.step != SocketFailure::Step::Listen) return {};
  const std::string portText = "Der Port " + std::to_string(port);
  std::string reason;
  if (failure.number == kAddressInUse) {
    reason = portText + " wird schon von einem anderen Programm benutzt.";
  } else if (failure.number == kAccessDenied) {
    reason = portText + " liegt unter 1024 und darf nur mit Administratorrechten geöffnet werden. " +
             "Bitte in quotamelder.ini einen Port ab 1024 eintragen.";
  } else {
    return {};
  }
  return reason + "\r\n\r\n" + failure.Text() + "\r\n\r\n" + kPortLost;
}

}  // namespace qm
