#pragma once

namespace qm {

// quotamelder --check-config: the configuration report on standard output, without a
// display. Returns the exit status.
int CheckConfiguration(int argc, char* argv[]);

}  // namespace qm
