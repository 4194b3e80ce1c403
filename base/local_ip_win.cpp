#include <winsock2.h>
#include <ws2tcpip.h>

#include <array>
#include <cstring>

#include "base/address.h"
#include "base/local_ip.h"

namespace qm {

namespace {

// The Windows Sockets library is started for the lookup and cleaned up after it in every
// case; other users of the library in the process keep their own count.
class WinsockSession {
 public:
  WinsockSession() : started_(WSAStartup(MAKEWORD(2, 2), &data_) == 0) {}
  ~WinsockSession() {
    if (started_) WSACleanup();
  }
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;
  [[nodiscard]] bool Started() const { return started_; }

 private:
  WSADATA data_{};
  bool started_;
};

}  // namespace

std::string LocalIP() {
  const WinsockSession session;
  if (!session.Started()) return {};
  std::array<char, 256> name{};  // zero-filled, so a name cut at the end stays terminated
  if (gethostname(name.data(), static_cast<int>(name.size() - 1)) != 0) return {};

  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(name.data(), nullptr, &hints, &found) != 0 || found == nullptr) return {};

  std::array<unsigned char, 4> bytes{};
  std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, bytes.size());
  freeaddrinfo(found);
  return DottedDecimal(bytes);
}

}  // namespace qm
