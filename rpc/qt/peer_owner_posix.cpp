// The owner of a loopback peer's socket: asked of the kernel's socket table over netlink
// (sock_diag, the query behind `ss -e`), read from /proc/net/tcp where that cannot be used.
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "rpc/qt/peer_owner.h"

namespace qm {

namespace {

struct Ends {
  sockaddr_in local;
  sockaddr_in remote;
};

std::optional<Ends> EndsOf(int descriptor) {
  Ends ends{};
  socklen_t length = sizeof ends.local;
  if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&ends.local), &length) != 0) return std::nullopt;
  length = sizeof ends.remote;
  if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&ends.remote), &length) != 0) return std::nullopt;
  if (ends.local.sin_family != AF_INET || ends.remote.sin_family != AF_INET) return std::nullopt;
  return ends;
}

// "0100007F:1F90": the address as the kernel keeps it, the port in host order.
std::string ProcAddress(const sockaddr_in& address) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%08X:%04X", address.sin_addr.s_addr, ntohs(address.sin_port));
  return text.data();
}

// The uid column of the line whose socket has the address self and the peer other.
std::optional<std::uint32_t> OwnerFromProcNetTcp(const sockaddr_in& self, const sockaddr_in& other) {
  std::ifstream table("/proc/net/tcp");
  const std::string wantedLocal = ProcAddress(self);
  const std::string wantedRemote = ProcAddress(other);
  std::string line;
  std::getline(table, line);  // the column names
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits;
    std::uint32_t uid = 0;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) continue;
    if (local == wantedLocal && remote == wantedRemote) return uid;
  }
  return std::nullopt;
}

// The owner of the socket whose own end is self and whose peer is other.
std::optional<std::uint32_t> AskKernel(int diag, std::uint32_t sequence, const sockaddr_in& self,
                                       const sockaddr_in& other) {
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } question{};
  question.header.nlmsg_len = sizeof question;
  question.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  question.header.nlmsg_flags = NLM_F_REQUEST;
  question.header.nlmsg_seq = sequence;
  question.request.sdiag_family = AF_INET;
  question.request.sdiag_protocol = IPPROTO_TCP;
  question.request.idiag_states = ~0U;
  // The one socket whose own end is self and whose peer is other.
  question.request.id.idiag_sport = self.sin_port;
  question.request.id.idiag_dport = other.sin_port;
  question.request.id.idiag_src[0] = self.sin_addr.s_addr;
  question.request.id.idiag_dst[0] = other.sin_addr.s_addr;
  question.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  question.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(diag, &question, sizeof question, 0, reinterpret_cast<const sockaddr*>(&kernel),
               sizeof kernel) != static_cast<ssize_t>(sizeof question)) {
    return std::nullopt;
  }
  // The kernel answers within the send: the answer waits already, and nothing here blocks.
  alignas(nlmsghdr) std::array<char, 4096> answer{};
  for (;;) {
    ssize_t length = ::recv(diag, answer.data(), answer.size(), MSG_DONTWAIT);
    if (length < 0 && errno == EINTR) continue;
    if (length <= 0) return std::nullopt;
    for (auto* header = reinterpret_cast<nlmsghdr*>(answer.data()); NLMSG_OK(header, length);
         header = NLMSG_NEXT(header, length)) {
      // An answer to an earlier question is left over only if that one went unread.
      if (header->nlmsg_seq != sequence) continue;
      if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY) return std::nullopt;
      if (header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) return std::nullopt;
      return static_cast<const inet_diag_msg*>(NLMSG_DATA(header))->idiag_uid;
    }
  }
}

}  // namespace

PeerOwner::~PeerOwner() {
  if (diag_ >= 0) ::close(diag_);
}

std::uint32_t PeerOwner::ThisUser() { return ::geteuid(); }

std::optional<std::uint32_t> PeerOwner::OwnerOfPeer(qintptr descriptor) {
  const std::optional<Ends> ends = EndsOf(static_cast<int>(descriptor));
  if (!ends) return std::nullopt;
  if (diagWorks_) {
    if (diag_ < 0) diag_ = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diag_ >= 0) {
      if (const std::optional<std::uint32_t> owner =
              AskKernel(diag_, ++sequence_, ends->remote, ends->local)) {
        return owner;
      }
      // Not found: the peer has gone, unless the kernel cannot answer at all, which our own
      // end tells, as it is there for certain. Then the table in /proc, from now on.
      if (AskKernel(diag_, ++sequence_, ends->local, ends->remote)) return std::nullopt;
      diagWorks_ = false;
    }
  }
  return OwnerFromProcNetTcp(ends->remote, ends->local);
}

}  // namespace qm
