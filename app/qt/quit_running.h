#pragma once

namespace qm {

// quotamelder --quit: asks the program running in this session to end as "Beenden" ends it,
// with its last log line, and waits until it has; the installer runs it before it replaces
// or removes the program's files. Returns the exit status: 0 when none runs any more.
int QuitRunning(int argc, char* argv[]);

}  // namespace qm
