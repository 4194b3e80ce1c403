#pragma once

#include <cstddef>

namespace qm {

// The process's limit of open descriptors (files, sockets, the display's connection). One
// source file per platform.

// At start: the soft limit up to the hard one. The program waits with poll(), never with
// select(), whose sets end at descriptor 1024.
void RaiseDescriptorLimit();

// The limit in effect: no descriptor is numbered at or above it.
[[nodiscard]] std::size_t DescriptorLimit();

}  // namespace qm
