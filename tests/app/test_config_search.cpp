/*
 * Hands made-up environments to ConfigSearchPlaces and WindowsConfigSearchPlaces and compares the
 * list each returns, order included, with the list written in a table row. A row becomes a test of
 * its own: the body reads it through GetParam, and its name ends the test's name. Expected folders
 * are written in normal form with their final delimiter, so a stray slash fails a row just as a
 * missing place does.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/config_search.h"

namespace qm {

// GoogleTest finds this beside ConfigPlace, outside the unnamed namespace.
void PrintTo(const ConfigPlace& place, std::ostream* os) {
  // Indexed by the enumerator's number, so the names have to stand in the order of ConfigLayer. A
  // layer appended there needs a name here too, or printing it reads past the end of the array.
  constexpr const char* kLayers[] = {"alone", "administrator", "user", "defaults"};
  *os << place.folder << " (" << kLayers[static_cast<int>(place.layer)] << ")";
}

namespace {

// The strings of env go by position: program folder, override, the user's configuration folder,
// home folder, colon-separated system folders. The name has to be unique in its table and made of
// letters, digits and underscores, as GoogleTest asks of parameter names.
struct SearchCase {
  const char* name;
  ConfigEnvironment env;
  std::vector<ConfigPlace> places;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class Search : public testing::TestWithParam<SearchCase> {};

TEST_P(Search, GivesThePlacesInOrder) { EXPECT_EQ(ConfigSearchPlaces(GetParam().env), GetParam().places); }

constexpr ConfigLayer kAlone = ConfigLayer::Alone;
constexpr ConfigLayer kAdmin = ConfigLayer::Administrator;
constexpr ConfigLayer kUser = ConfigLayer::User;
constexpr ConfigLayer kDefaults = ConfigLayer::Defaults;

// The defaults folder is the share folder beside the program's: /opt/qm/bin/ gives
// /opt/qm/share/quotamelder/. An empty list of system folders counts as /etc/xdg. In the LXQt row
// /usr/share is in that list, yet its subfolder appears once, as the defaults and not as the
// administrator's. In the last row /etc/xdg/, /etc//xdg and /etc/xdg/quotamelder/.. are one folder
// after normalising, and without a home folder there is no place for the user.
INSTANTIATE_TEST_SUITE_P(
    Table, Search,
    testing::Values(SearchCase{"OverrideReplacesTheWholeSearch",
                               {"/usr/bin", "/srv/qm", "/home/u/.cfg", "/home/u", "/etc"},
                               {{"/srv/qm/", kAlone}}},
                    SearchCase{"UnsetGivesProgramEtcXdgUserAndDefaults",
                               {"/usr/bin", "", "", "/home/u", ""},
                               {{"/usr/bin/", kAlone},
                                {"/etc/xdg/quotamelder/", kAdmin},
                                {"/home/u/.config/quotamelder/", kUser},
                                {"/usr/share/quotamelder/", kDefaults}}},
                    SearchCase{"EveryEntryOfTheLxqtSessionButTheDefaultsFolder",
                               {"/usr/bin", "", "", "/home/u", "/etc:/etc/xdg:/usr/share"},
                               {{"/usr/bin/", kAlone},
                                {"/etc/quotamelder/", kAdmin},
                                {"/etc/xdg/quotamelder/", kAdmin},
                                {"/home/u/.config/quotamelder/", kUser},
                                {"/usr/share/quotamelder/", kDefaults}}},
                    SearchCase{"ConfigHomeTakesHomesPlace",
                               {"/opt/qm/bin/", "", "/home/u/cfg", "/home/u", "/etc/xdg"},
                               {{"/opt/qm/bin/", kAlone},
                                {"/etc/xdg/quotamelder/", kAdmin},
                                {"/home/u/cfg/quotamelder/", kUser},
                                {"/opt/qm/share/quotamelder/", kDefaults}}},
                    SearchCase{"RelativeConfigHomeIsIgnored",
                               {"/usr/bin", "", "cfg", "/home/u", ""},
                               {{"/usr/bin/", kAlone},
                                {"/etc/xdg/quotamelder/", kAdmin},
                                {"/home/u/.config/quotamelder/", kUser},
                                {"/usr/share/quotamelder/", kDefaults}}},
                    SearchCase{"UserFolderNamedByTheAdministratorStaysTheAdministrators",
                               {"/usr/bin", "", "/etc/xdg", "/home/u", ""},
                               {{"/usr/bin/", kAlone},
                                {"/etc/xdg/quotamelder/", kAdmin},
                                {"/usr/share/quotamelder/", kDefaults}}},
                    SearchCase{"EmptyRelativeAndRepeatedEntriesSkipped",
                               {"/usr/bin", "", "", "", "::xdg:/etc/xdg/:/etc//xdg:/etc/xdg/quotamelder/.."},
                               {{"/usr/bin/", kAlone},
                                {"/etc/xdg/quotamelder/", kAdmin},
                                {"/usr/share/quotamelder/", kDefaults}}}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// Here env holds the program folder, the override, the user's application data and the machine's,
// in that order.
struct WindowsSearchCase {
  const char* name;
  WindowsConfigEnvironment env;
  std::vector<ConfigPlace> places;
};

void PrintTo(const WindowsSearchCase& c, std::ostream* os) { *os << c.name; }

class WindowsSearch : public testing::TestWithParam<WindowsSearchCase> {};

TEST_P(WindowsSearch, GivesThePlacesInOrder) {
  EXPECT_EQ(WindowsConfigSearchPlaces(GetParam().env), GetParam().places);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowsSearch,
    testing::Values(
        WindowsSearchCase{"ProgramFolderMachineAndUser",
                          {R"(C:\Program Files\Quotamelder)", "", R"(C:\Users\Jürgen\AppData\Roaming)",
                           R"(C:\ProgramData)"},
                          {{R"(C:\Program Files\Quotamelder\)", kAlone},
                           {R"(C:\ProgramData\Quotamelder\)", kAdmin},
                           {R"(C:\Users\Jürgen\AppData\Roaming\Quotamelder\)", kUser}}},
        WindowsSearchCase{"OverrideReplacesTheWholeSearch",
                          {R"(C:\qm)", "D:/Prüfung/", R"(C:\Users\u\AppData\Roaming)", R"(C:\ProgramData)"},
                          {{R"(D:\Prüfung\)", kAlone}}},
        WindowsSearchCase{"SlashesDotsAndShares",
                          {"C:/Tools/qm/./bin/..", "", R"(\\server\profiles\u)", "C:/ProgramData/"},
                          {{R"(C:\Tools\qm\)", kAlone},
                           {R"(C:\ProgramData\Quotamelder\)", kAdmin},
                           {R"(\\server\profiles\u\Quotamelder\)", kUser}}},
        WindowsSearchCase{
            "SemicolonListsRelativeAndDriveRelativeSkipped",
            {R"(C:\qm)", "", "AppData;C:AppData", R"(C:\ProgramData;;D:\Shared;C:\ProgramData\)"},
            {{R"(C:\qm\)", kAlone},
             {R"(C:\ProgramData\Quotamelder\)", kAdmin},
             {R"(D:\Shared\Quotamelder\)", kAdmin}}},
        WindowsSearchCase{
            "PosixAbsoluteIsNotAbsoluteHere", {R"(C:\qm)", "", "/home/u", "/etc"}, {{R"(C:\qm\)", kAlone}}}),
    [](const testing::TestParamInfo<WindowsSearchCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
