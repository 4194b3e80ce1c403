/*
 * Resolves the machine's own host name and formats the first address found; a failure of either
 * system call gives the empty text.
 */
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "base/address.h"
#include "base/local_ip.h"

namespace qm {

std::string LocalIP() {
  std::array<char, 256> name{};  // zero-filled, so a name cut at the end stays terminated
  if (gethostname(name.data(), name.size() - 1) != 0) return {};

  addrinfo hints{};
  // IPv4 results only: the cast to sockaddr_in and the four-byte copy below rely on it.
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(name.data(), nullptr, &hints, &found) != 0 || found == nullptr) return {};

  std::array<unsigned char, 4> bytes{};
  std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, bytes.size());
  freeaddrinfo(found);
  return DottedDecimal(bytes);
}

}  // namespace qm
