#include "rpc/qt/socket_error.h"

namespace qm {

namespace {

int WinsockNumber(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::AddressInUseError:
      return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError:
      return 10049;
    case QAbstractSocket::SocketAccessError:
      return 10013;
    case QAbstractSocket::SocketResourceError:
      return 10024;
    case QAbstractSocket::ConnectionRefusedError:
      return 10061;
    case QAbstractSocket::RemoteHostClosedError:
      return 10054;
    case QAbstractSocket::SocketTimeoutError:
      return 10060;
    case QAbstractSocket::NetworkError:
      return 10050;
    case QAbstractSocket::DatagramTooLargeError:
      return 10040;
    case QAbstractSocket::UnsupportedSocketOperationError:
      return 10045;
    default:
      return 0;  // no Windows Sockets counterpart
  }
}

}  // namespace

QString SocketErrorText(const char* operation, QAbstractSocket::SocketError error, const QString& message) {
  return QString::fromLatin1(operation) + QStringLiteral(": [") + QString::number(WinsockNumber(error)) +
         QStringLiteral("] ") + message;
}

}  // namespace qm
