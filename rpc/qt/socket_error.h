#pragma once

#include <QString>

namespace qm {

// "operation: [number] message". The number is the Windows Sockets one on every platform,
// so that the error handler recognises an address in use (10048) wherever it runs.
QString SocketErrorText(const char* operation, int winsockNumber, const QString& message);
// The same for a failed system call, from its error number, with the system's own words.
QString SystemErrorText(const char* operation, int systemError);

// The Windows Sockets number of a system error number; an error without a counterpart
// keeps its own number, so that no text carries a meaningless 0.
int WinsockNumber(int systemError);

}  // namespace qm
