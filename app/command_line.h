#pragma once

#include <string>

namespace qm {

// What the command line asks for. Without options the program runs in the tray.
struct CommandLine {
  enum class Action { Run, Help, Version, CheckConfig, Status, Quit, Unknown };
  Action action = Action::Run;
  std::string unknown;  // the option that was not understood
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// The texts for --help and --version, and the complaint about an unknown option.
std::string HelpText();
std::string VersionText();
std::string UnknownOptionText(const std::string& option);

}  // namespace qm
