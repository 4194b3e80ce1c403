/*
 * Checks which configuration folders are searched, and in which order, for given environment
 * values. Each row pairs an environment with the full expected list, so an extra, missing or
 * misplaced folder fails. The environment is passed in as data; the real one is not touched.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/config_search.h"

namespace qm {
namespace {

// The rows fill env by position: program folder, override, configuration home, home, list of
// system folders.
struct SearchCase {
  const char* name;
  ConfigEnvironment env;
  std::vector<std::string> folders;
};

// Makes failure messages show the row's name.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class Search : public testing::TestWithParam<SearchCase> {};

TEST_P(Search, GivesTheFoldersInOrder) { EXPECT_EQ(ConfigSearchFolders(GetParam().env), GetParam().folders); }

// Expected folders end in one slash. In the last row the empty entries and the relative "xdg" drop
// out, and the remaining three spellings all mean /etc/xdg, which appears once.
INSTANTIATE_TEST_SUITE_P(
    Table, Search,
    testing::Values(SearchCase{"OverrideReplacesTheWholeSearch",
                               {"/usr/bin", "/srv/qm", "/home/u/.cfg", "/home/u", "/etc"},
                               {"/srv/qm/"}},
                    SearchCase{"UnsetGivesProgramUserAndEtcXdg",
                               {"/usr/bin", "", "", "/home/u", ""},
                               {"/usr/bin/", "/home/u/.config/quotamelder/", "/etc/xdg/quotamelder/"}},
                    SearchCase{"EveryEntryOfTheLxqtSession",
                               {"/usr/bin", "", "", "/home/u", "/etc:/etc/xdg:/usr/share"},
                               {"/usr/bin/", "/home/u/.config/quotamelder/", "/etc/quotamelder/",
                                "/etc/xdg/quotamelder/", "/usr/share/quotamelder/"}},
                    SearchCase{"ConfigHomeTakesHomesPlace",
                               {"/opt/qm/bin/", "", "/home/u/cfg", "/home/u", "/etc/xdg"},
                               {"/opt/qm/bin/", "/home/u/cfg/quotamelder/", "/etc/xdg/quotamelder/"}},
                    SearchCase{"RelativeConfigHomeIsIgnored",
                               {"/usr/bin", "", "cfg", "/home/u", ""},
                               {"/usr/bin/", "/home/u/.config/quotamelder/", "/etc/xdg/quotamelder/"}},
                    SearchCase{"EmptyRelativeAndRepeatedEntriesSkipped",
                               {"/usr/bin", "", "", "", "::xdg:/etc/xdg/:/etc//xdg:/etc/xdg/quotamelder/.."},
                               {"/usr/bin/", "/etc/xdg/quotamelder/"}}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
