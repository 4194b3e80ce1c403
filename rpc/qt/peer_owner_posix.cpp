// The owner of a loopback peer's socket: asked of the kernel's socket table over netlink
// (sock_diag, the query behind `ss -e`), read from /proc/net/tcp where that cannot be used.
#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "rpc/proc_tcp_table.h"
#include "rpc/qt/peer_owner.h"
#include "rpc/qt/stream_socket.h"

namespace qm {

namespace {

// Room for one answer, of which only the fixed part is read (without extensions the kernel
// sends about 130 bytes).
constexpr std::size_t kAnswerRoom = 512;

struct Ends {
  sockaddr_in local;
  sockaddr_in remote;
};

// Our end from the system, the peer's as the accept gave it.
std::optional<Ends> EndsOf(const StreamSocket& socket) {
  Ends ends{};
  const auto descriptor = static_cast<int>(socket.Descriptor());
  socklen_t length = sizeof ends.local;
  if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&ends.local), &length) != 0) return std::nullopt;
  if (ends.local.sin_family != AF_INET) return std::nullopt;
  ends.remote.sin_family = AF_INET;
  ends.remote.sin_port = htons(socket.PeerPort());
  if (::inet_pton(AF_INET, socket.PeerAddress().c_str(), &ends.remote.sin_addr) != 1) return std::nullopt;
  return ends;
}

// "0100007F:1F90": the address as the kernel keeps it, the port in host order.
std::string ProcAddress(const sockaddr_in& address) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%08X:%04X", address.sin_addr.s_addr, ntohs(address.sin_port));
  return text.data();
}

// The owner from the line whose socket has the address self and the peer other.
std::optional<std::uint32_t> OwnerFromProcNetTcp(const sockaddr_in& self, const sockaddr_in& other) {
  std::ifstream table("/proc/net/tcp");
  return OwnerInTcpTable(table, ProcAddress(self), ProcAddress(other));
}

struct Question {
  nlmsghdr header;
  inet_diag_req_v2 request;
};

// The one socket whose own end is self and whose peer is other: an exact question, which
// the kernel answers from its hash table without walking the others.
Question QuestionFor(std::uint32_t sequence, const sockaddr_in& self, const sockaddr_in& other) {
  Question question{};
  question.header.nlmsg_len = sizeof question;
  question.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  question.header.nlmsg_flags = NLM_F_REQUEST;
  question.header.nlmsg_seq = sequence;
  question.request.sdiag_family = AF_INET;
  question.request.sdiag_protocol = IPPROTO_TCP;
  question.request.idiag_states = ~0U;
  question.request.id.idiag_sport = self.sin_port;
  question.request.id.idiag_dport = other.sin_port;
  question.request.id.idiag_src[0] = self.sin_addr.s_addr;
  question.request.id.idiag_dst[0] = other.sin_addr.s_addr;
  question.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  question.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  return question;
}

enum class Answer { None, Found, Missing };
struct Reply {
  Answer answer;
  std::optional<std::uint32_t> uid;
};

// The owner the kernel names for a socket it found. A socket in time-wait or orphaned has no
// file behind it (inode 0), and the kernel names uid 0 for it (a time-wait one is answered in
// the same form, its state the time-wait's): its sender has gone, and who it was is unknown,
// not root. Nor is a listening socket the peer, which an exact question may
// be answered with when the peer's socket has gone.
std::optional<std::uint32_t> OwnerOf(const inet_diag_msg& socket) {
  if (socket.idiag_inode == 0 || socket.idiag_state == TCP_LISTEN) return std::nullopt;
  return socket.idiag_uid;
}

// The questions, numbered from first on, in one send, and their answers into replies; false
// when the exchange itself failed. The kernel answers within the send: the answers wait
// already, and nothing here blocks.
bool Exchange(int diag, std::span<const Question> questions, std::uint32_t first, std::span<Reply> replies) {
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(diag, questions.data(), questions.size_bytes(), 0, reinterpret_cast<const sockaddr*>(&kernel),
               sizeof kernel) != static_cast<ssize_t>(questions.size_bytes())) {
    return false;
  }
  // One answer a message: read as many at once as are still open.
  alignas(nlmsghdr) std::array<std::array<char, kAnswerRoom>, PeerOwner::kMostAtOnce> room;
  std::array<iovec, PeerOwner::kMostAtOnce> parts{};
  std::array<mmsghdr, PeerOwner::kMostAtOnce> messages{};
  std::size_t open = questions.size();
  while (open > 0) {
    for (std::size_t j = 0; j < open; ++j) {
      parts[j] = {room[j].data(), room[j].size()};
      messages[j] = {};
      messages[j].msg_hdr.msg_iov = &parts[j];
      messages[j].msg_hdr.msg_iovlen = 1;
    }
    const int got = ::recvmmsg(diag, messages.data(), static_cast<unsigned>(open), MSG_DONTWAIT, nullptr);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    for (std::size_t j = 0; j < static_cast<std::size_t>(got); ++j) {
      const std::size_t length = messages[j].msg_len;
      if (length < sizeof(nlmsghdr)) continue;
      const auto* header = reinterpret_cast<const nlmsghdr*>(room[j].data());
      // An answer to an earlier question is left over only if that one went unread.
      const std::uint32_t index = header->nlmsg_seq - first;
      if (index >= replies.size() || replies[index].answer != Answer::None) continue;
      --open;
      if (header->nlmsg_type == SOCK_DIAG_BY_FAMILY && length >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
        replies[index] = {Answer::Found, OwnerOf(*static_cast<const inet_diag_msg*>(NLMSG_DATA(header)))};
      } else {
        replies[index] = {Answer::Missing, std::nullopt};
      }
    }
  }
  return true;
}

enum class Side { Peer, Own };

// For each of ends the socket of the side asked for, in one exchange. The socket to the
// kernel is opened when it is not, and closed when the exchange fails: a new one for the next.
bool AskKernel(int& diag, std::uint32_t& sequence, std::span<const Ends> ends, Side side,
               std::span<Reply> replies) {
  if (diag < 0) diag = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (diag < 0) return false;
  std::array<Question, PeerOwner::kMostAtOnce> questions;
  const std::uint32_t first = sequence + 1;
  for (std::size_t k = 0; k < ends.size(); ++k) {
    const auto number = first + static_cast<std::uint32_t>(k);
    questions[k] = side == Side::Peer ? QuestionFor(number, ends[k].remote, ends[k].local)
                                      : QuestionFor(number, ends[k].local, ends[k].remote);
  }
  sequence += static_cast<std::uint32_t>(ends.size());
  if (Exchange(diag, std::span(questions).first(ends.size()), first, replies)) return true;
  ::close(std::exchange(diag, -1));
  return false;
}

}  // namespace

PeerOwner::~PeerOwner() {
  if (diag_ >= 0) ::close(diag_);
}

// The kernel's table holds a socket's owner from its creation.
const std::chrono::milliseconds PeerOwner::kNamesLateBy{0};

std::uint32_t PeerOwner::ThisUser() {
  static const std::uint32_t self = ::geteuid();
  return self;
}

void PeerOwner::OwnersOfPeers(std::span<const StreamSocket* const> peers,
                              std::span<std::optional<std::uint32_t>> owners) {
  std::array<Ends, kMostAtOnce> ends{};
  std::array<std::size_t, kMostAtOnce> whose{};  // the peer of each question
  std::size_t asked = 0;
  for (std::size_t i = 0; i < peers.size(); ++i) {
    owners[i].reset();
    if (const std::optional<Ends> found = EndsOf(*peers[i])) {
      ends[asked] = *found;
      whose[asked++] = i;
    }
  }
  const std::span<const Ends> asking = std::span(ends).first(asked);
  std::array<Reply, kMostAtOnce> replies{};
  if (diagWorks_ && asked > 0 && AskKernel(diag_, sequence_, asking, Side::Peer, replies)) {
    std::size_t missing = asked;
    for (std::size_t k = 0; k < asked; ++k) {
      if (replies[k].answer == Answer::Found) {
        owners[whose[k]] = replies[k].uid;
      } else {
        missing = k;
      }
    }
    if (missing == asked) return;
    // Not found: the peer has gone, unless the kernel cannot answer at all, which our own
    // end tells, as it is there for certain. Then the table in /proc, from now on.
    std::array<Reply, 1> own{};
    if (AskKernel(diag_, sequence_, asking.subspan(missing, 1), Side::Own, own)) {
      if (own[0].answer == Answer::Found) return;
      diagWorks_ = false;
    }
  }
  for (std::size_t k = 0; k < asked; ++k) {
    if (replies[k].answer != Answer::Found)
      owners[whose[k]] = OwnerFromProcNetTcp(ends[k].remote, ends[k].local);
  }
}

}  // namespace qm
