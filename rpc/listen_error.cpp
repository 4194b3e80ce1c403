/*
 * Turns two listener errors into a German explanation, followed by the raw error text and the
 * notice that monitoring is down. For other errors the result is empty, and the dispatcher then
 * shows no box.
 */
#include "rpc/listen_error.h"

namespace qm {

namespace {

constexpr const char* kPortLost = "Drucküberwachung ist ausgefallen - bitte neu anmelden!";

}  // namespace

std::string ListenErrorBoxText(const std::string& errorText, int port) {
  const std::string portText = "Der Port " + std::to_string(port);
  std::string reason;
  // The bare number matches anywhere in the text, whereas 10013 below needs its brackets.
  if (errorText.find("10048") != std::string::npos) {
    reason = portText + " wird schon von einem anderen Programm benutzt.";
  } else if (errorText.find("[10013]") != std::string::npos) {
    reason = portText + " liegt unter 1024 und darf nur mit Administratorrechten geöffnet werden. " +
             "Bitte in quotamelder.ini einen Port ab 1024 eintragen.";
  } else {
    return {};
  }
  return reason + "\r\n\r\n" + errorText + "\r\n\r\n" + kPortLost;
}

}  // namespace qm
