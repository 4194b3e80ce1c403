// The Windows Sockets numbers of the POSIX error numbers.
#include <cerrno>

#include "rpc/qt/socket_error.h"

namespace qm {

// EAGAIN has no case of its own: on Linux it equals EWOULDBLOCK, and a second label of the same
// value would not compile.
int WinsockNumber(int systemError) {
  switch (systemError) {
    case EINTR:
      return 10004;
    case EBADF:
      return 10009;
    // Two causes share one number here, so 10013 cannot be turned back into the one errno it came
    // from.
    case EACCES:
    case EPERM:
      return 10013;
    case EFAULT:
      return 10014;
    case EINVAL:
      return 10022;
    // The process's own limit and the system-wide one both end as the number TcpListener gives
    // when it has no room.
    case EMFILE:
    case ENFILE:
      return kWinsockTooManySockets;
    case EWOULDBLOCK:
      return 10035;
    case EINPROGRESS:
      return 10036;
    case EALREADY:
      return 10037;
    case ENOTSOCK:
      return 10038;
    case EDESTADDRREQ:
      return 10039;
    case EMSGSIZE:
      return 10040;
    case EPROTOTYPE:
      return 10041;
    case ENOPROTOOPT:
      return 10042;
    case EPROTONOSUPPORT:
      return 10043;
    case EOPNOTSUPP:
      return 10045;
    case EAFNOSUPPORT:
      return 10047;
    case EADDRINUSE:
      return 10048;
    case EADDRNOTAVAIL:
      return 10049;
    case ENETDOWN:
      return 10050;
    case ENETUNREACH:
      return 10051;
    case ENETRESET:
      return 10052;
    case ECONNABORTED:
      return 10053;
    case ECONNRESET:
      return 10054;
    case ENOBUFS:
    case ENOMEM:
      return 10055;
    case EISCONN:
      return 10056;
    case ENOTCONN:
      return 10057;
    case EPIPE:
      return 10058;  // sending after the shut-down
    case ETIMEDOUT:
      return 10060;
    case ECONNREFUSED:
      return 10061;
    case EHOSTDOWN:
      return 10064;
    case EHOSTUNREACH:
      return 10065;
    // An ENOENT, 2 on Linux, comes back as 2.
    default:
      return systemError;
  }
}

}  // namespace qm
