/*
 * Checks how a configured log path is turned into the one to open: a leading ~/, $HOME and
 * $XDG_STATE_HOME are replaced, and relative paths are put below the program's state folder. The
 * folders are passed in, so the tests do not depend on the environment. No file is touched.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/log_path.h"

namespace qm {
namespace {

struct PathCase {
  const char* name;
  const char* configured;
  UserFolders folders;
  // Either the path or the problem is filled; both are empty when no log is configured.
  LogPath expected;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

// The home folder comes first, then the state folder as $XDG_STATE_HOME gives it; empty means not
// set.
const UserFolders kAnna{"/home/anna", ""};
const UserFolders kAnnaWithState{"/home/anna", "/srv/state/anna"};
const UserFolders kNoHome{"", ""};

class ExpandLogPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(ExpandLogPathTest, GivesThePathTheProgramOpens) {
  const LogPath got = ExpandLogPath(GetParam().configured, GetParam().folders);
  EXPECT_EQ(got.path, GetParam().expected.path);
  EXPECT_EQ(got.problem, GetParam().expected.problem);
}

// Without a usable state folder .local/state below the home folder stands in, also when the given
// one is relative. A relative path gets quotamelder in between, but $XDG_STATE_HOME/q.log does
// not. $HOMES is a longer name and ${HOME lacks its brace, so both stay as written. A missing home
// matters only where it is needed: with /srv/state given, q.log still becomes
// /srv/state/quotamelder/q.log.
INSTANTIATE_TEST_SUITE_P(
    Paths, ExpandLogPathTest,
    testing::Values(
        PathCase{"EmptyMeansNoLog", "", kAnna, {}},
        PathCase{"AbsoluteStaysAsWritten", "/var/log/q.log", kAnna, {"/var/log/q.log", ""}},
        PathCase{"TildeSlashIsTheHomeFolder", "~/q.log", kAnna, {"/home/anna/q.log", ""}},
        PathCase{"TildeInsideStays", "/srv/~/q.log", kAnna, {"/srv/~/q.log", ""}},
        PathCase{"AnotherUsersTildeCountsAsRelative",
                 "~bert/q.log",
                 kAnna,
                 {"/home/anna/.local/state/quotamelder/~bert/q.log", ""}},
        PathCase{"Home", "$HOME/logs/q.log", kAnna, {"/home/anna/logs/q.log", ""}},
        PathCase{"HomeInBraces", "${HOME}/q.log", kAnna, {"/home/anna/q.log", ""}},
        PathCase{"StateHome", "$XDG_STATE_HOME/q.log", kAnnaWithState, {"/srv/state/anna/q.log", ""}},
        PathCase{
            "StateHomeByDefault", "${XDG_STATE_HOME}/q.log", kAnna, {"/home/anna/.local/state/q.log", ""}},
        PathCase{"RelativeStateHomeIsPassedOver",
                 "$XDG_STATE_HOME/q.log",
                 UserFolders{"/home/anna", "state"},
                 {"/home/anna/.local/state/q.log", ""}},
        PathCase{"OtherNamesStay",
                 "/srv/$USER/$HOMES/${HOME/q.log",
                 kAnna,
                 {"/srv/$USER/$HOMES/${HOME/q.log", ""}},
        PathCase{"RelativeCountsFromTheStateFolder",
                 "q.log",
                 kAnna,
                 {"/home/anna/.local/state/quotamelder/q.log", ""}},
        PathCase{"RelativeWithFolders",
                 "logs/q.log",
                 kAnnaWithState,
                 {"/srv/state/anna/quotamelder/logs/q.log", ""}},
        PathCase{"TildeWithoutHome", "~/q.log", kNoHome, {"", "HOME is not set, so ~ cannot be expanded"}},
        PathCase{
            "HomeWithoutHome", "$HOME/q.log", kNoHome, {"", "$HOME is not set, so it cannot be expanded"}},
        PathCase{"RelativeWithoutHome",
                 "q.log",
                 kNoHome,
                 {"", "HOME is not set, so the relative path has no folder to count from"}},
        PathCase{"RelativeWithStateHomeButNoHome",
                 "q.log",
                 UserFolders{"", "/srv/state"},
                 {"/srv/state/quotamelder/q.log", ""}}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
