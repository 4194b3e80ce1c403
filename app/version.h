#pragma once

#include <string_view>

namespace qm {

// Shown in the about box and the debug window, sent in the reply's Server header.
inline constexpr std::string_view ProgVersion = "1.7";

}  // namespace qm
