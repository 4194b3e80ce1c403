#pragma once

namespace qm {

// The about box: the version and what the program needs from the print server. Opened in
// front without waiting, so that nothing, a print-server dialog least of all, waits for it.
void ShowAbout();

}  // namespace qm
