#pragma once

#include <string>
#include <vector>

namespace qm {

// The folders searched for quotamelder.ini, in order, each with its final delimiter:
// $QUOTAMELDER_CONFIG_DIR when set (it takes the program folder's place), else the
// program's own folder, then the system configuration folder of an installed program.
std::vector<std::string> ConfigFolders();

}  // namespace qm
