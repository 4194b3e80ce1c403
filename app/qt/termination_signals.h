#pragma once

#include <functional>

class QObject;

namespace qm {

// Calls onTerminate on the GUI thread when SIGTERM or SIGINT arrives.
void WatchTerminationSignals(QObject* parent, std::function<void()> onTerminate);

}  // namespace qm
