#pragma once

#include <string>

namespace qm {

// Why the folder is no folder of this user's own, or empty when it is: a real folder (no
// symbolic link), owned by this user, readable, writable and searchable by this user alone
// (mode 0700).
std::string PrivateFolderProblem(const std::string& path);

// Makes the folder, with any missing parents, each readable by this user alone, and narrows
// the mode of one of this user's that is wider; then checks it as PrivateFolderProblem does.
std::string MakePrivateFolder(const std::string& path);

}  // namespace qm
