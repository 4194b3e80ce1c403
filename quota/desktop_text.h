#pragma once

#include <cstdint>
#include <string>

namespace qm {

struct RegionalSettings;

// The two lower lines of the desktop info window; the top line never changes.
struct DesktopQuotaLines {
  std::string Label3;  // middle line
  std::string Label2;  // bottom line
};

DesktopQuotaLines DesktopQuotaText(std::int32_t druckQuota, const RegionalSettings& regional);

}  // namespace qm
