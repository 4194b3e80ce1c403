#pragma once

#include <cstdint>
#include <string>

#include "base/regional.h"

namespace qm {

// The two lower lines of the desktop info window; the top line never changes.
struct DesktopQuotaLines {
  std::string Label3;  // middle line
  std::string Label2;  // bottom line
};

DesktopQuotaLines DesktopQuotaText(std::int32_t druckQuota, const RegionalSettings& regional);

}  // namespace qm
