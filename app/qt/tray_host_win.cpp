#include "app/qt/tray_host.h"

namespace qm {

// The notification area belongs to the task bar and is always there; when Explorer starts
// anew, Qt puts the icons back (the task bar's "TaskbarCreated" message).
bool TrayPresent() { return true; }

}  // namespace qm
