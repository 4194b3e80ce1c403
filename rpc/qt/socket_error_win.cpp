// On Windows the sockets' error numbers are the Windows Sockets numbers themselves.
#include "rpc/qt/socket_error.h"

namespace qm {

int WinsockNumber(int systemError) { return systemError; }

}  // namespace qm
