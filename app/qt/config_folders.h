#pragma once

#include <vector>

#include "app/config_search.h"
#include "base/log_path.h"
#include "base/runtime_folder.h"

namespace qm {

// The places searched for quotamelder.ini, from this process's environment (see
// ConfigSearchPlaces).
std::vector<ConfigPlace> ConfigFolders();

// The user's folders that a log path may name, from this process's environment.
UserFolders UserFoldersFromEnvironment();

// The session's runtime folder, for this process's environment and host (see
// SessionRuntimeFolder); made when it is the fallback and missing.
RuntimeFolder RuntimeFolderFromEnvironment();

}  // namespace qm
