// The owner of a loopback peer's socket on Windows: the process at the other end, from the
// system's TCP table, and the user of that process's token.
#include <winsock2.h>
#include <ws2tcpip.h>
// After the sockets' headers, which it needs.
#include <iphlpapi.h>
#include <windows.h>

#include <limits>
#include <vector>

#include "rpc/qt/peer_owner.h"
#include "rpc/qt/stream_socket.h"

namespace qm {

namespace {

constexpr std::uint32_t kSystem = 0;  // the local system account, as root on POSIX
constexpr std::uint32_t kOther = std::numeric_limits<std::uint32_t>::max();

struct Handle {
  HANDLE value = nullptr;
  Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (value != nullptr) CloseHandle(value);
  }
};

// The user of a process's token, as the bytes of its TOKEN_USER; empty when it cannot be read.
std::vector<unsigned char> TokenUser(HANDLE process) {
  Handle token;
  if (OpenProcessToken(process, TOKEN_QUERY, &token.value) == 0) return {};
  DWORD size = 0;
  GetTokenInformation(token.value, ::TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  if (size == 0 || GetTokenInformation(token.value, ::TokenUser, user.data(), size, &size) == 0) return {};
  return user;
}

std::vector<unsigned char> OwnUser() { return TokenUser(GetCurrentProcess()); }

std::vector<unsigned char> UserOfProcess(DWORD id) {
  Handle process;
  process.value = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  return process.value == nullptr ? std::vector<unsigned char>() : TokenUser(process.value);
}

PSID Sid(std::vector<unsigned char>& user) { return reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid; }

// The last part of a SID, the number of the account within its domain.
std::uint32_t RelativeId(PSID sid) {
  const UCHAR count = *GetSidSubAuthorityCount(sid);
  return count == 0 ? kOther : static_cast<std::uint32_t>(*GetSidSubAuthority(sid, count - 1));
}

// The system's table of TCP connections with the process of each; empty when it cannot be read.
std::vector<unsigned char> TcpTable() {
  ULONG size = 0;
  std::vector<unsigned char> table;
  DWORD result = ERROR_INSUFFICIENT_BUFFER;
  // The table may grow between the two calls.
  for (int attempt = 0; attempt < 4 && result == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
    table.resize(size);
    result = GetExtendedTcpTable(table.empty() ? nullptr : table.data(), &size, FALSE, AF_INET,
                                 TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
  }
  if (result != NO_ERROR) table.clear();
  return table;
}

std::optional<DWORD> PeerProcess(const std::vector<unsigned char>& table, SOCKET socket) {
  if (table.empty()) return std::nullopt;
  sockaddr_in local{};
  sockaddr_in remote{};
  int length = sizeof local;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) != 0) return std::nullopt;
  length = sizeof remote;
  if (getpeername(socket, reinterpret_cast<sockaddr*>(&remote), &length) != 0) return std::nullopt;
  const auto* rows = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(table.data());
  // The peer's socket is the one whose own end is our far end, and the other way round.
  for (DWORD i = 0; i < rows->dwNumEntries; ++i) {
    const MIB_TCPROW_OWNER_PID& row = rows->table[i];
    if (row.dwLocalAddr == remote.sin_addr.s_addr &&
        static_cast<u_short>(row.dwLocalPort) == remote.sin_port &&
        row.dwRemoteAddr == local.sin_addr.s_addr &&
        static_cast<u_short>(row.dwRemotePort) == local.sin_port) {
      return row.dwOwningPid;
    }
  }
  return std::nullopt;
}

std::optional<std::uint32_t> OwnerOfProcess(DWORD process, std::vector<unsigned char>& self) {
  std::vector<unsigned char> peer = UserOfProcess(process);
  if (peer.empty() || self.empty()) return std::nullopt;
  if (EqualSid(Sid(peer), Sid(self)) != 0) return PeerOwner::ThisUser();
  if (IsWellKnownSid(Sid(peer), WinLocalSystemSid) != 0) return kSystem;
  // Another account: its number, but never one that would pass for us or the system.
  const std::uint32_t other = RelativeId(Sid(peer));
  return other == PeerOwner::ThisUser() || other == kSystem ? kOther : other;
}

}  // namespace

PeerOwner::~PeerOwner() = default;

void PeerOwner::OwnersOfPeers(std::span<const StreamSocket* const> peers,
                              std::span<std::optional<std::uint32_t>> owners) {
  // One table and our own user for all of them.
  const std::vector<unsigned char> table = TcpTable();
  std::vector<unsigned char> self = OwnUser();
  for (std::size_t i = 0; i < peers.size(); ++i) {
    const std::optional<DWORD> process = PeerProcess(table, static_cast<SOCKET>(peers[i]->Descriptor()));
    owners[i] = process ? OwnerOfProcess(*process, self) : std::nullopt;
  }
}

// The table names a socket's process only once it has sent (Wine), at times a moment later, up
// to a second on a busy machine.
const std::chrono::milliseconds PeerOwner::kNamesLateBy{1500};

std::uint32_t PeerOwner::ThisUser() {
  static const std::uint32_t self = [] {
    std::vector<unsigned char> user = OwnUser();
    return user.empty() ? kOther : RelativeId(Sid(user));
  }();
  return self;
}

}  // namespace qm
