#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::test {

// Who the refusal of a peer on this machine names when the system names no owner.
inline constexpr std::string_view kNoKnownOwner = "hat keinen bekannten Benutzer";

// The line that refuses a peer at 127.0.0.1 for its socket's owner: who is kNoKnownOwner or
// "gehört dem Benutzer mit der UID N"; self is the user the program runs as.
inline std::string OwnerRefusal(std::string_view who, std::uint32_t self) {
  return "Die Verbindung von 127.0.0.1 " + std::string(who) + ", nicht diesem Benutzer (UID " +
         std::to_string(self) + "). Die Verbindung wird deshalb beendet.";
}

}  // namespace qm::test
