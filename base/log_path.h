#pragma once

#include <string>
#include <string_view>

namespace qm {

// The user's folders that a log path may name, as the environment gives them.
struct UserFolders {
  std::string home;       // HOME
  std::string stateHome;  // XDG_STATE_HOME; its default is HOME/.local/state
};

// Where the program keeps its state: XDG_STATE_HOME/quotamelder, by default
// HOME/.local/state/quotamelder; empty when neither is an absolute path.
std::string StateFolder(const UserFolders& folders);

struct LogPath {
  std::string path;     // empty: no log file
  std::string problem;  // why a configured path gives none
};

// logDatei as the program opens it: a leading "~/" and every $HOME, ${HOME},
// $XDG_STATE_HOME and ${XDG_STATE_HOME} expanded, and a relative path placed in the state
// folder rather than wherever the session happens to start the program.
LogPath ExpandLogPath(std::string_view configured, const UserFolders& folders);

}  // namespace qm
