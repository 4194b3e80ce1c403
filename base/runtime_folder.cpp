/*
 * Chooses the session's folder: runtimeDir if it passes PrivateFolderProblem, which only looks,
 * else one in the cache that MakePrivateFolder makes or narrows. A path returned together with a
 * problem is usable, the problem being only a notice; an empty path means failure.
 */
#include "base/runtime_folder.h"

#include "base/private_folder.h"

namespace qm {

namespace {

// A host name as one path component.
std::string FolderName(const std::string& host) {
  std::string name = host.empty() ? "localhost" : host;
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  // As a component "." or ".." would lead to quotamelder itself or to the cache.
  return name == "." || name == ".." ? "localhost" : name;
}

}  // namespace

RuntimeFolder SessionRuntimeFolder(const RuntimeEnvironment& env) {
  std::string passedOver;
  if (!env.runtimeDir.empty()) {
    passedOver = PrivateFolderProblem(env.runtimeDir);
    if (passedOver.empty()) return {env.runtimeDir, {}};
  }
  std::string cache = env.cacheHome;
  // A relative cacheHome counts as not set.
  if (cache.empty() || cache.front() != '/') {
    if (env.home.empty() || env.home.front() != '/')
      return {{}, "neither XDG_RUNTIME_DIR nor HOME can be used"};
    cache = env.home + "/.cache";
  }
  const std::string folder = cache + "/quotamelder/" + FolderName(env.host);
  const std::string problem = MakePrivateFolder(folder);
  if (!problem.empty()) return {{}, problem};
  return {folder, passedOver.empty() ? std::string{} : "XDG_RUNTIME_DIR: " + passedOver};
}

}  // namespace qm
