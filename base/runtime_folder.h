#pragma once

#include <string>

namespace qm {

// What the session's runtime folder is chosen from: the environment and the host's name.
struct RuntimeEnvironment {
  std::string runtimeDir;  // XDG_RUNTIME_DIR
  std::string cacheHome;   // XDG_CACHE_HOME
  std::string home;        // HOME
  std::string host;        // the host's name
};

struct RuntimeFolder {
  std::string path;     // empty when there is none
  std::string problem;  // why there is none; or why XDG_RUNTIME_DIR was passed over
};

// The folder of the session's lock and socket: XDG_RUNTIME_DIR when it is this user's own
// (0700), else one of the user's own in the cache, made when missing. It is named after the
// host, because a home folder can be shared by several workstations, whose sessions must
// not see one another's lock.
RuntimeFolder SessionRuntimeFolder(const RuntimeEnvironment& env);

}  // namespace qm
