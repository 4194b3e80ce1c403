#pragma once

#include <functional>

class QObject;

namespace qm {

// Calls onTerminate on the GUI thread when SIGTERM, SIGINT or SIGHUP (the end of the session)
// arrives, on Windows at the end of the session and at the console's Ctrl+C, Ctrl+Break or
// close. Another one after it ends the program at once: a shutdown that does not finish
// cannot keep it alive.
void WatchTerminationSignals(QObject* parent, std::function<void()> onTerminate);

}  // namespace qm
