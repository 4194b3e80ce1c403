/*
 * Pairs the translated error number with the system's text for the untranslated one.
 */
#include "rpc/qt/socket_error.h"

#include <QString>

namespace qm {

SocketFailure SystemFailure(SocketFailure::Step step, int systemError) {
  return {step, WinsockNumber(systemError), qt_error_string(systemError).toStdString()};
}

}  // namespace qm
