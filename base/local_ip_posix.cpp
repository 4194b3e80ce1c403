/*
 * Resolves the machine's own host name and formats the first IPv4 result as text, giving an empty
 * text when either step fails.
 */
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

#include "base/local_ip.h"
#include "base/text.h"

namespace qm {

std::string LocalIP() {
  std::array<char, 256> name{};  // zero-filled, so a name cut at the end stays terminated
  if (gethostname(name.data(), name.size() - 1) != 0) return {};

  addrinfo hints{};
  // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(name.data(), nullptr, &hints, &found) != 0 || found == nullptr) return {};

  std::string text;
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  // The address is in network byte order, so its bytes in memory already follow the dotted order.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&address->sin_addr.s_addr);
  for (int i = 0; i < 4; ++i) {
    if (i > 0) text.push_back('.');
    text += Decimal(unsigned{bytes[i]});
  }
  freeaddrinfo(found);
  return text;
}

}  // namespace qm
