#pragma once

#include <chrono>

namespace qm {

// Bounds what runs once the program's own work has ended: from its destruction on, the process
// ends with the status it was given within the limit, whatever still runs then. The toolkit's
// Wayland connection can wait forever for its own event thread while it is torn down, after
// every window, the log and the connections are closed; the program must not linger then,
// holding its lock and its port.
class TeardownLimit {
 public:
  explicit TeardownLimit(std::chrono::milliseconds limit) : limit_(limit) {}
  ~TeardownLimit();
  TeardownLimit(const TeardownLimit&) = delete;
  TeardownLimit& operator=(const TeardownLimit&) = delete;

  // The status to end with; returned, for main's return statement.
  int Ending(int status) {
    status_ = status;
    return status;
  }

 private:
  std::chrono::milliseconds limit_;
  int status_ = 0;
};

}  // namespace qm
