#pragma once

#include <string>
#include <vector>

namespace qm {

// The folders searched for quotamelder.ini, in order, each with its final delimiter, from
// this process's environment (see ConfigSearchFolders).
std::vector<std::string> ConfigFolders();

}  // namespace qm
