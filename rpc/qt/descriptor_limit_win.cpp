// Windows has no per-process limit of socket handles that a program could raise; the
// system's memory for sockets is the bound, and the listener's own limit of connections holds.
#include <cstddef>
#include <limits>

#include "rpc/qt/descriptor_limit.h"

namespace qm {

void RaiseDescriptorLimit() {}

std::size_t DescriptorLimit() { return std::numeric_limits<std::size_t>::max(); }

}  // namespace qm
