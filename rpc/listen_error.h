#pragma once

#include <string>

namespace qm {

// The message box for a listener error text ("operation: [number] message"), or the empty
// text when the error needs none: a port held by another program (10048) or one below 1024
// that a normal user may not open (10013) leave the workstation without print monitoring.
std::string ListenErrorBoxText(const std::string& errorText, int port);

}  // namespace qm
