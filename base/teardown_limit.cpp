#include "base/teardown_limit.h"

#include <cstdlib>
#include <thread>

namespace qm {

TeardownLimit::~TeardownLimit() {
  // Detached: a teardown that finishes ends the process, and the thread with it, long before.
  std::thread([limit = limit_, status = status_] {
    std::this_thread::sleep_for(limit);
    std::_Exit(status);
  }).detach();
}

}  // namespace qm
