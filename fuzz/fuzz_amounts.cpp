// ToHundredths under both regional forms: never fails loudly, agrees with a binary reading of
// the same number to within rounding, and reads back whatever QuotaToText writes.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/regional.h"
#include "base/text.h"
#include "quota/amounts.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A successfully converted text in the form std::from_chars reads: no leading "+", a point.
std::string AsPlainDecimal(std::string_view text, const qm::RegionalSettings& regional) {
  std::string plain = qm::NormDecimal(text, regional);
  if (!plain.empty() && plain.front() == '+') plain.erase(0, 1);
  for (char& c : plain) {
    if (c == regional.DecimalSeparator) c = '.';
  }
  return plain;
}

void CheckOne(std::string_view text, const qm::RegionalSettings& regional) {
  const std::int32_t withZero = qm::ToHundredths(text, 0, regional);
  const std::int32_t withOne = qm::ToHundredths(text, 1, regional);
  // Only a failed conversion depends on the default.
  if (withZero != withOne) {
    Check(withZero == 0 && withOne == 100);
  } else {
    const std::string plain = AsPlainDecimal(text, regional);
    double number = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), number);
    if (error == std::errc() && end == plain.data() + plain.size() && std::isfinite(number)) {
      const long double scaled = static_cast<long double>(number) * 100.0L;
      Check(std::fabs(scaled - withZero) <= 0.5L + std::fabs(scaled) * 1e-15L);
    }
  }
  Check(qm::ToHundredths(qm::QuotaToText(withZero, regional), 7, regional) == withZero);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckOne(text, qm::RegionalSettings::German());
  CheckOne(text, qm::RegionalSettings::English());
  return 0;
}
