#pragma once

#include <string>

namespace qm {

// The seven lines of the about box, joined by CR LF.
std::string AboutText();

}  // namespace qm
