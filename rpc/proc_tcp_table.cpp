/*
 * Scans a socket table for one connection and yields its owner's user id; the first line matching
 * both ends decides.
 */
#include "rpc/proc_tcp_table.h"

#include <sstream>
#include <string>

namespace qm {

std::optional<std::uint32_t> OwnerInTcpTable(std::istream& table, std::string_view local,
                                             std::string_view remote) {
  // "0A": TCP_LISTEN, as the table writes a state.
  constexpr std::string_view kListening = "0A";
  std::string line;
  std::getline(table, line);  // the column names
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, self, other, state, queues, timer, retransmits;
    std::uint32_t uid = 0;
    std::uint32_t timeout = 0;
    std::uint64_t inode = 0;
    // A short or malformed line fails the extraction and is skipped, without ending the search.
    if (!(fields >> slot >> self >> other >> state >> queues >> timer >> retransmits >> uid >> timeout >>
          inode)) {
      continue;
    }
    // Compared as text, so the case of the hex digits must match the table's.
    if (self != local || other != remote) continue;
    if (inode == 0 || state == kListening) return std::nullopt;
    return uid;
  }
  return std::nullopt;
}

}  // namespace qm
