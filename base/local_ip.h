#pragma once

#include <string>

namespace qm {

// The first IPv4 address that the lookup of the workstation's own host name gives,
// as dotted decimal text, or the empty text when the lookup fails.
std::string LocalIP();

}  // namespace qm
