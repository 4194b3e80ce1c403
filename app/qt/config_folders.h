#pragma once

#include <vector>

#include "app/config_search.h"

namespace qm {

// The places searched for quotamelder.ini, from this process's environment (see
// ConfigSearchPlaces).
std::vector<ConfigPlace> ConfigFolders();

}  // namespace qm
