#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string_view>

namespace qm {

// The owner of the socket in a table of the form of /proc/net/tcp whose own end is local and
// whose peer is remote, both as the table writes them ("0100007F:1F90"). None when no line has
// them, and none for a line with no socket file behind it (inode 0: a socket in time-wait or
// orphaned, for which the kernel writes uid 0) or a listening one: who sent from there is not
// known.
std::optional<std::uint32_t> OwnerInTcpTable(std::istream& table, std::string_view local,
                                             std::string_view remote);

}  // namespace qm
