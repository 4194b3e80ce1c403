#pragma once

#include <sys/types.h>

namespace qm::soak {

// What a running process uses, from /proc; -1 when it cannot be read.
long ResidentKiB(pid_t pid);
int OpenDescriptors(pid_t pid);
// User and system CPU time so far, in seconds.
double CpuSeconds(pid_t pid);

}  // namespace qm::soak
