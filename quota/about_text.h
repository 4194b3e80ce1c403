#pragma once

#include <string>

namespace qm {

// The lines of the about box, joined by CR LF, the last one where the user guide is installed.
std::string AboutText();

}  // namespace qm
