/*
 * Turns the program's arguments into one action and holds the texts printed for help, version and
 * an unknown option. ParseCommandLine goes through the arguments in order and stops early only at
 * one it does not know, whose text it hands back for UnknownOptionText to name. The option names
 * stand both in its comparisons and in HelpText, so a new option has to be entered in both.
 */
#include "app/command_line.h"

#include <string_view>

#include "base/version.h"

namespace qm {

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  // Starts at 1 because argv[0] is the program's own name. Without further arguments the loop
  // never runs and the action stays Run.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    CommandLine::Action action = CommandLine::Action::Unknown;
    if (arg == "--help" || arg == "-h") action = CommandLine::Action::Help;
    if (arg == "--version") action = CommandLine::Action::Version;
    if (arg == "--check-config") action = CommandLine::Action::CheckConfig;
    if (arg == "--status") action = CommandLine::Action::Status;
    if (arg == "--quit") action = CommandLine::Action::Quit;
    // Leaves at once, so an unknown option outweighs a known one before it: "--status --foo" gives
    // Unknown with "--foo". The text is copied because arg only points into argv.
    if (action == CommandLine::Action::Unknown) return {CommandLine::Action::Unknown, std::string(arg)};
    // The first option decides; --help wins over anything after it.
    if (line.action == CommandLine::Action::Run) line.action = action;
  }
  return line;
}

std::string HelpText() {
  // The exit status given for --check-config has to stay in step with ConfigReportStatus.
  return "Usage: quotamelder [OPTION]\n"
         "Shows the print server's messages and the print-quota balance in the tray.\n"
         "\n"
         "  --check-config  print which quotamelder.ini is read, every setting with its\n"
         "                  source, and a warning for every value that cannot work;\n"
         "                  exit status 1 when anything was warned about\n"
         "  --status        ask the program running in this session whether it listens,\n"
         "                  on which port, for which ClientIP, its balance, its last\n"
         "                  call and its log file; exit status 0 when it listens,\n"
         "                  1 when it does not, 3 when none runs, 4 when it gives none\n"
         "  --quit          ask the program running in this session to end as \"Beenden\"\n"
         "                  does and wait until it has; exit status 0 when none runs\n"
         "                  any more, 1 when it still runs\n"
         "  --help          print this help and exit\n"
         "  --version       print the version and exit\n"
         "\n"
         "quotamelder.ini is looked for in the program's folder (or only in\n"
         "$QUOTAMELDER_CONFIG_DIR when set), then in ~/.config/quotamelder/ and in\n"
         "quotamelder/ below every folder of $XDG_CONFIG_DIRS (default /etc/xdg).\n"
         "See quotamelder(1) for every setting.\n";
}

std::string VersionText() { return "quotamelder " + std::string(ProgVersion) + "\n"; }

std::string UnknownOptionText(const std::string& option) {
  return "quotamelder: unknown option '" + option + "'\nTry 'quotamelder --help' for the options.\n";
}

}  // namespace qm
