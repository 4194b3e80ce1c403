#pragma once

#include <QAbstractSocket>
#include <QString>

namespace qm {

// "operation: [number] message". The number is the Windows Sockets one on every platform,
// so that the error handler recognises an address in use (10048) wherever it runs.
QString SocketErrorText(const char* operation, QAbstractSocket::SocketError error, const QString& message);

}  // namespace qm
