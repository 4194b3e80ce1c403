#pragma once

namespace qm {

// The about box: the version and what the program needs from the print server.
void ShowAbout();

}  // namespace qm
