#pragma once

namespace qm {

// quotamelder --status: asks the program running in this session, without a display, and
// prints its answer on standard output. Returns the exit status.
int QueryStatus(int argc, char* argv[]);

}  // namespace qm
