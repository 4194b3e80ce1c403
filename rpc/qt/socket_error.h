#pragma once

#include "rpc/listen_error.h"

namespace qm {

// A failed system call of the step, from its error number, with the system's own words.
SocketFailure SystemFailure(SocketFailure::Step step, int systemError);

// WSAEMFILE: no socket can be had, or the listener's limit of connections is reached.
inline constexpr int kWinsockTooManySockets = 10024;

// The Windows Sockets number of a system error number; an error without a counterpart
// keeps its own number, so that no text carries a meaningless 0.
int WinsockNumber(int systemError);

}  // namespace qm
