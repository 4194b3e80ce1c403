#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "rpc/proc_tcp_table.h"

namespace qm {
namespace {

// Lines as the kernel writes them; the peer is 127.0.0.1:40000, our end 127.0.0.1:7654.
constexpr const char* kHeader =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
constexpr const char* kListening =
    "   0: 0100007F:1DE6 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4711 1 "
    "000000000e40cd45 100 0 0 10 0\n";
constexpr const char* kOurEnd =
    "   1: 0100007F:1DE6 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1000        0 4712 1 "
    "000000001e40cd45 20 4 30 10 -1\n";
constexpr const char* kPeerOfUser =
    "   2: 0100007F:9C40 0100007F:1DE6 01 00000000:00000000 00:00000000 00000000  1001        0 4713 1 "
    "000000002e40cd45 20 4 30 10 -1\n";
constexpr const char* kPeerOfRoot =
    "   2: 0100007F:9C40 0100007F:1DE6 08 00000000:00000000 00:00000000 00000000     0        0 4714 1 "
    "000000003e40cd45 20 4 30 10 -1\n";
// A sender that has closed and gone: the kernel keeps its end with no file and names uid 0.
constexpr const char* kPeerInTimeWait =
    "   2: 0100007F:9C40 0100007F:1DE6 06 00000000:00000000 03:000016A4 00000000     0        0 0 3 "
    "0000000000000000\n";
constexpr const char* kPeerOrphaned =
    "   2: 0100007F:9C40 0100007F:1DE6 04 00000000:00000000 01:00000014 00000000  1001        0 0 1 "
    "000000004e40cd45 20 4 30 10 -1\n";
constexpr const char* kListeningOnPeersPort =
    "   2: 0100007F:9C40 0100007F:1DE6 0A 00000000:00000000 00:00000000 00000000     0        0 4715 1 "
    "000000005e40cd45 100 0 0 10 0\n";
constexpr const char* kCut = "   2: 0100007F:9C40 0100007F:1DE6 01 00000000:00000000 00:00000000\n";

struct TableCase {
  const char* name;
  std::string lines;
  std::optional<std::uint32_t> owner;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class ProcTcpTable : public testing::TestWithParam<TableCase> {};

TEST_P(ProcTcpTable, NamesTheOwnerOnlyOfALivePeer) {
  std::istringstream table(std::string(kHeader) + kListening + kOurEnd + GetParam().lines);
  EXPECT_EQ(OwnerInTcpTable(table, "0100007F:9C40", "0100007F:1DE6"), GetParam().owner);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ProcTcpTable,
    testing::Values(TableCase{"PeerOfAnotherUser", kPeerOfUser, 1001},
                    TableCase{"PeerOfRootClosing", kPeerOfRoot, 0},
                    TableCase{"CutLineBeforeThePeers", std::string(kCut) + kPeerOfUser, 1001},
                    TableCase{"NoLineOfThePeer", "", std::nullopt},
                    TableCase{"PeerInTimeWait", kPeerInTimeWait, std::nullopt},
                    TableCase{"PeerOrphaned", kPeerOrphaned, std::nullopt},
                    TableCase{"ListeningOnThePeersPort", kListeningOnPeersPort, std::nullopt}),
    [](const testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
