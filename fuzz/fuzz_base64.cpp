// Base64 both ways: encoding round-trips every byte string, and decoding any text is bounded
// and stable under a second round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/base64.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const std::string encoded = qm::StrToBase64(input);
  Check(encoded.size() == (size + 2) / 3 * 4);
  Check(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") ==
        std::string::npos);
  Check(qm::Base64ToStr(encoded) == input);

  const std::string decoded = qm::Base64ToStr(input);
  Check(decoded.size() <= size / 4 * 3 + 2);
  Check(qm::Base64ToStr(qm::StrToBase64(decoded)) == decoded);
  return 0;
}
