/*
 * Writes small configuration files into folders made for one test, reads them with
 * ReadConfiguration and checks the settings, messages, warnings and report that come back. The
 * expected settings start from FileDefaults, and a case changes just the fields its text should
 * move; where no file exists, they start from WithoutFile. The first tables read one file in the
 * program's folder. Later ones spread files over the layers and check which file a value is taken
 * from.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/config_report.h"
#include "app/configuration.h"
#include "base/regional.h"
#include "base/settings.h"

namespace qm {

// Cases compare whole Settings, so that each also proves that nothing else moved. Printed
// as one text of "name: value" lines, a failed comparison shows the lines that differ.
// GoogleTest finds this beside Settings, outside the unnamed namespace.
void PrintTo(const Settings& s, std::ostream* os) {
  // Built as one string first, because PrintToString turns it into a quoted text with escaped line
  // ends, which EXPECT_EQ splits again to print a line-by-line difference. The unary plus makes a
  // byte-wide field print as a number and not as a character. A field added to Settings belongs
  // here too, or two unequal values could print alike.
  std::ostringstream text;
  text << "KonfigDateiPfad: " << s.KonfigDateiPfad << "\nDefClientIP: " << s.DefClientIP
       << "\nLTCPPort: " << s.LTCPPort << "\nBWarning: " << s.BWarning << "\nBDateiPfad: " << s.BDateiPfad
       << "\nDebug: " << +s.Debug << "\nlogDateiPfad: " << s.logDateiPfad
       << "\nlogDateiMaxMB: " << s.logDateiMaxMB << "\nDebugOrLog: " << s.DebugOrLog
       << "\nAlleErlauben: " << +s.AlleErlauben << "\nTolerant: " << s.Tolerant
       << "\nIconDateiGruen: " << s.IconDateiGruen << "\nIconDateiGelb: " << s.IconDateiGelb
       << "\nIconDateiRot: " << s.IconDateiRot << "\nMenueInfo: " << +s.MenueInfo
       << "\nDesktopInfo: " << s.DesktopInfo << "\nXPos: " << s.XPos << "\nYPos: " << s.YPos
       << "\nFontFarbe: " << s.FontFarbe << "\nFensterFarbe: " << s.FensterFarbe
       << "\nFarbeGruen: " << s.FarbeGruen << "\nFarbeGelb: " << s.FarbeGelb << "\nFarbeRot: " << s.FarbeRot;
  *os << testing::PrintToString(text.str());
}

namespace {

namespace fs = std::filesystem;

// The values of a file that sets no key.
Settings FileDefaults(const std::string& path) {
  // These are not the values of a default-constructed Settings: without a file the port is 0 and
  // the client address empty, as the MissingFile tests check. Fields not set here keep what
  // Settings gives them.
  Settings s;
  s.KonfigDateiPfad = path;
  s.DefClientIP = kDefaultClientIP;
  s.LTCPPort = 7654;
  // In hundredths, so that 200 is the 2.00 which the report shows for poorman.
  s.BWarning = 200;
  s.logDateiMaxMB = 10;
  s.XPos = -10;
  s.YPos = 10;
  s.FontFarbe = 16777215;
  s.FensterFarbe = kClBackground;
  // The colours have red in the lowest byte: 255 is pure red, 65535 is red and green together and
  // so yellow, and 32768 ($008000) is a half-bright green.
  s.FarbeGruen = 32768;
  s.FarbeGelb = 65535;
  s.FarbeRot = 255;
  return s;
}

// Each test gets fresh folders below the system's temporary folder.
class ConfigFolder : public testing::Test {
 protected:
  // The names of parameterised tests contain slashes, which would make nested folders:
  // Table/ReadFile and GivesSettingsAndMessage/PortZero end up as
  // Table_ReadFile_GivesSettingsAndMessage_PortZero. The process id keeps test programs that run
  // side by side apart. The folder is removed before it is created, since a run that broke off may
  // have left files under the same id.
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    root_ = fs::temp_directory_path() / ("qm_settings_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // A folder below the root, with its final delimiter, as the start-up code passes it.
  std::string Folder(const std::string& name) const {
    // Creates the folder on the way, and does no harm when it exists already, so a test may ask
    // for the same name twice.
    fs::create_directories(root_ / name);
    return (root_ / name).string() + "/";
  }
  static void Write(const std::string& path, const std::string& bytes) {
    // Binary mode keeps the line ends and bytes of a case exactly as written, on Windows too. The
    // unnamed stream is closed at the end of the statement, so the file is complete before the
    // test reads it.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The common case of one file in the program's folder. It passes kSchueler, so that relative log
  // paths and those with a tilde have a fixed home folder whatever account runs the test.
  Configuration ReadWith(const std::string& ini) {
    const std::string folder = Folder("prog");
    Write(folder + "quotamelder.ini", ini);
    return ReadConfiguration({{folder, ConfigLayer::Alone}}, regional_, kSchueler);
  }

  // Whose folders a log path may name.
  static inline const UserFolders kSchueler{"/home/schueler", ""};

  fs::path root_;
  // German settings write the decimal comma, yet the table expects poorman=1,50 and poorman=1.50
  // to give the same 150.
  const RegionalSettings regional_ = RegionalSettings::German();
};

// An empty change stands for a file whose keys all fall back or are left out, so that the settings
// equal those of FileDefaults.
struct FileCase {
  const char* name;
  std::string ini;
  std::function<void(Settings&)> change;  // applied to the values of a file without keys
  std::string meldung;                    // before the loaded line, which follows when DebugOrLog
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class ReadFile : public ConfigFolder, public testing::WithParamInterface<FileCase> {};

TEST_P(ReadFile, GivesSettingsAndMessage) {
  const Configuration config = ReadWith(GetParam().ini);
  ASSERT_TRUE(config.fileFound);
  EXPECT_EQ(config.missingMessage, "");
  // The path is taken from the result itself, so this table does not check where the file was
  // found; the SearchOrder tests do that.
  Settings expected = FileDefaults(config.settings.KonfigDateiPfad);
  // Asked first, because calling an empty std::function throws bad_function_call.
  if (GetParam().change) GetParam().change(expected);
  EXPECT_EQ(config.settings, expected);
  std::string meldung = GetParam().meldung;
  // The loaded line comes last and has no line end, while a refusal before it ends in CR LF. It is
  // there only when debugging or a log is switched on, which the expected settings decide here.
  if (expected.DebugOrLog) meldung += "Konfig-Datei " + expected.KonfigDateiPfad + " geladen.";
  EXPECT_EQ(config.KonfigMeldung, meldung);
}

// The refused value follows as it was written, then the address used instead. An empty ClientIP
// therefore gives a colon, a blank and at once the comma.
const std::string kBadIP = "Fehler: Client IP ung\xC3\xBCltig: ";

// Bad values mostly fall back to the default instead of being bent into range. 4294967297 is 2^32
// + 1 and would become the valid port 1 if it were cut to 32 bits; the row expects 7654.
// FensterFarbe has two fallbacks: left empty or given as $80000001 it stays kClBackground, while
// xyz gives 16728128. FontFarbe keeps its one default in both the empty and the unreadable case.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadFile,
    testing::Values(
        FileCase{"OnlySectionHeaderGivesEveryDefault", "[Programm]\r\n", {}, ""},
        FileCase{"EmptyFileGivesEveryDefault", "", {}, ""},
        FileCase{"ValidClientIPKept", "[Programm]\nClientIP=192.168.0.10\n",
                 [](Settings& s) { s.DefClientIP = "192.168.0.10"; }, ""},
        FileCase{"ClientIPKeptInCanonicalForm", "[Programm]\nClientIP=127.000.000.001\n",
                 [](Settings& s) { s.DefClientIP = "127.0.0.1"; }, ""},
        FileCase{"ClientIPQuotedWithBlanksInside", "[Programm]\nClientIP=\" 0192.168.0.10 \"\n",
                 [](Settings& s) { s.DefClientIP = "192.168.0.10"; }, ""},
        FileCase{"BadOctetRefused",
                 "[Programm]\nClientIP=192.168.0.300\n",
                 {},
                 kBadIP + "192.168.0.300, setze auf 127.0.0.1\r\n"},
        FileCase{"WildcardRefused", "[Programm]\nClientIP=*\n", {}, kBadIP + "*, setze auf 127.0.0.1\r\n"},
        FileCase{"EmptyClientIPRefused", "[Programm]\nClientIP=\n", {}, kBadIP + ", setze auf 127.0.0.1\r\n"},
        FileCase{"RefusalComesBeforeLoadedLine", "[Programm]\nClientIP=host\ndebug=1\n",
                 [](Settings& s) {
                   // The refused address leaves DefClientIP at its default, so just the debug
                   // fields move. Switching them on brings the loaded line, which has to follow
                   // the refusal.
                   s.Debug = 1;
                   s.DebugOrLog = true;
                 },
                 kBadIP + "host, setze auf 127.0.0.1\r\n"},
        FileCase{"PortZero", "[Programm]\nPort=0\n", {}, ""},
        FileCase{"PortNegative", "[Programm]\nPort=-1\n", {}, ""},
        FileCase{"PortAboveRange", "[Programm]\nPort=65536\n", {}, ""},
        FileCase{"PortNoNumber", "[Programm]\nPort=abc\n", {}, ""},
        FileCase{"PortBeyond32Bits", "[Programm]\nPort=4294967297\n", {}, ""},
        FileCase{"PortHighest", "[Programm]\nPort=65535\n", [](Settings& s) { s.LTCPPort = 65535; }, ""},
        FileCase{"PortLowest", "[Programm]\nPort=1\n", [](Settings& s) { s.LTCPPort = 1; }, ""},
        FileCase{"PortHex", "[Programm]\nPort=$1C\n", [](Settings& s) { s.LTCPPort = 28; }, ""},
        FileCase{"PoormanComma", "[Programm]\npoorman=1,50\n", [](Settings& s) { s.BWarning = 150; }, ""},
        FileCase{"PoormanPoint", "[Programm]\npoorman=1.50\n", [](Settings& s) { s.BWarning = 150; }, ""},
        FileCase{"PoormanNegative", "[Programm]\npoorman=-1\n", [](Settings& s) { s.BWarning = -100; }, ""},
        FileCase{"PoormanNoNumber", "[Programm]\npoorman=abc\n", {}, ""},
        FileCase{"DebugOne", "[Programm]\ndebug=1\n",
                 [](Settings& s) {
                   s.Debug = 1;
                   s.DebugOrLog = true;
                 },
                 ""},
        FileCase{"DebugLowBitsOnly", "[Programm]\ndebug=256\n", {}, ""},
        FileCase{"DebugYesIsNoNumber", "[Programm]\ndebug=yes\n", {}, ""},
        FileCase{"DebugHexLowBits", "[Programm]\ndebug=$101\n",
                 [](Settings& s) {
                   // $101 is 257, whose low byte is 1. The row with 256 has a low byte of 0 and so
                   // leaves debugging off, as 512 does for Tolerant.
                   s.Debug = 1;
                   s.DebugOrLog = true;
                 },
                 ""},
        FileCase{"LogFileAloneSwitchesLoggingInTheStateFolder", "[Programm]\nlogDatei=q.log\n",
                 [](Settings& s) {
                   // A bare file name is placed below the home folder of kSchueler, not beside the
                   // configuration file. The log path by itself sets DebugOrLog, while Debug stays
                   // 0.
                   s.logDateiPfad = "/home/schueler/.local/state/quotamelder/q.log";
                   s.DebugOrLog = true;
                 },
                 ""},
        FileCase{"LogFileInTheHomeFolder", "[Programm]\nlogDatei=~/q.log\n",
                 [](Settings& s) {
                   // The tilde becomes the home folder, and the state folder plays no part.
                   s.logDateiPfad = "/home/schueler/q.log";
                   s.DebugOrLog = true;
                 },
                 ""},
        FileCase{"LogSizeLimitZeroMeansNone", "[Programm]\nlogDateiMaxMB=0\n",
                 [](Settings& s) { s.logDateiMaxMB = 0; }, ""},
        FileCase{"LogSizeLimitInMebibytes", "[Programm]\nlogDateiMaxMB=250\n",
                 [](Settings& s) { s.logDateiMaxMB = 250; }, ""},
        FileCase{"LogSizeLimitNegative", "[Programm]\nlogDateiMaxMB=-1\n", {}, ""},
        FileCase{"LogSizeLimitNoNumber", "[Programm]\nlogDateiMaxMB=10MB\n", {}, ""},
        FileCase{"FlagsOfProgramm", "[Programm]\nAlleErlauben=2\nTolerant=1\n",
                 [](Settings& s) {
                   // AlleErlauben keeps the number 2 as given, whereas Tolerant is reduced to true
                   // or false.
                   s.AlleErlauben = 2;
                   s.Tolerant = true;
                 },
                 ""},
        FileCase{"TolerantLowBitsOnly", "[Programm]\nTolerant=512\n", {}, ""},
        FileCase{"WindowColourHex", "[Desktop]\nFensterFarbe=$FF0000\n",
                 [](Settings& s) { s.FensterFarbe = 16711680; }, ""},
        FileCase{"WindowColourEmpty", "[Desktop]\nFensterFarbe=\n", {}, ""},
        FileCase{"WindowColourNoNumber", "[Desktop]\nFensterFarbe=xyz\n",
                 [](Settings& s) { s.FensterFarbe = 16728128; }, ""},
        FileCase{"WindowColourDesktopCode", "[Desktop]\nFensterFarbe=$80000001\n", {}, ""},
        FileCase{"FontColourHex", "[Desktop]\nFontFarbe=$0000FF\n", [](Settings& s) { s.FontFarbe = 255; },
                 ""},
        FileCase{"FontColourEmpty", "[Desktop]\nFontFarbe=\n", {}, ""},
        FileCase{"FontColourNoNumber", "[Desktop]\nFontFarbe=weiss\n", {}, ""},
        FileCase{"IndicatorColours", "[Desktop]\ngruen=$FF\ngelb=abc\nrot=-1\n",
                 [](Settings& s) {
                   // gelb=abc is no number and keeps its default, so it has no line here. The -1
                   // is stored in an unsigned field and sets all 32 bits.
                   s.FarbeGruen = 255;
                   s.FarbeRot = 0xFFFFFFFFu;
                 },
                 ""},
        FileCase{"DesktopIntegers", "[Desktop]\nMenue=1\nInfo=2\nXPos=0\nYPos=-20\n",
                 [](Settings& s) {
                   // Zero and negative numbers are proper positions, unlike ports. The row after
                   // this one gives 2^32 for both, which would turn into 0 if cut to 32 bits; it
                   // expects the defaults -10 and 10.
                   s.MenueInfo = 1;
                   s.DesktopInfo = 2;
                   s.XPos = 0;
                   s.YPos = -20;
                 },
                 ""},
        FileCase{"PositionsBeyond32Bits", "[Desktop]\nXPos=4294967296\nYPos=$100000000\n", {}, ""},
        FileCase{"NamesInOtherCase", "[programm]\nPORT=1\n[DESKTOP]\nxpos=5\n",
                 [](Settings& s) {
                   // Both section and key names are matched without regard to case.
                   s.LTCPPort = 1;
                   s.XPos = 5;
                 },
                 ""},
        FileCase{"KeysOnlyInTheirSection", "[Programm]\nXPos=5\n[Desktop]\nPort=1\n", {}, ""},
        FileCase{"QuotedPaths",
                 "[Programm]\nBalance Datei=\"C:\\Daten\\balance.txt\"\nlogDatei='/var/log/q m.log'\n"
                 "Icon-Datei-Rot=\"rot.ico'\n",
                 [](Settings& s) {
                   // Quotes are taken off only as a pair of the same kind. The icon name opens
                   // with a double quote and closes with a single one, so both stay part of it.
                   // The doubled backslashes exist in the C++ literal alone: the file holds single
                   // ones, and they are kept as they are.
                   s.BDateiPfad = "C:\\Daten\\balance.txt";
                   s.logDateiPfad = "/var/log/q m.log";
                   s.DebugOrLog = true;
                   s.IconDateiRot = "\"rot.ico'";
                 },
                 ""},
        FileCase{"PathBytesKept", "[Programm]\nBalance Datei=/home/j\xC3\xBCrgen/b.txt\n",
                 [](Settings& s) { s.BDateiPfad = "/home/j\xC3\xBCrgen/b.txt"; }, ""},
        FileCase{"DuplicateKeyFirstWins", "[Programm]\nPort=1\nport=2\n[Programm]\nPort=3\n",
                 [](Settings& s) { s.LTCPPort = 1; }, ""},
        FileCase{"LinesWithoutEqualsIgnored", "[Programm]\nPort\nPort 5\nPort=5\n",
                 [](Settings& s) { s.LTCPPort = 5; }, ""}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// The file is a name in the config folder of the test data. These files hold what is awkward to
// write in a literal or worth having as a whole file: all keys together, a byte order mark,
// unusual line ends.
struct FixtureCase {
  const char* name;
  const char* file;
  std::function<void(Settings&)> change;
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

class ReadFixture : public ConfigFolder, public testing::WithParamInterface<FixtureCase> {};

TEST_P(ReadFixture, GivesSettings) {
  const std::string folder = Folder("prog");
  // Copied because ReadConfiguration looks in a folder for the fixed name quotamelder.ini, while
  // the test files have names of their own. The copy needs a fresh folder, since copy_file reports
  // an error when the target exists.
  fs::copy_file(std::string(QM_TEST_DATA) + "/config/" + GetParam().file, folder + "quotamelder.ini");
  const Configuration config = ReadConfiguration({{folder, ConfigLayer::Alone}}, regional_);
  ASSERT_TRUE(config.fileFound);
  Settings expected = FileDefaults(folder + "quotamelder.ini");
  // Called without asking first, unlike in GivesSettingsAndMessage, so a row of this table has to
  // supply a function.
  GetParam().change(expected);
  EXPECT_EQ(config.settings, expected);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadFixture,
                         testing::Values(FixtureCase{"EveryKeySet", "full.ini",
                                                     [](Settings& s) {
                                                       s.DefClientIP = "10.1.2.3";
                                                       s.LTCPPort = 28;
                                                       s.BWarning = 150;
                                                       s.BDateiPfad = "/srv/quota/balance.txt";
                                                       s.logDateiPfad = "/var/log/quotamelder.log";
                                                       s.logDateiMaxMB = 1;
                                                       // Follows from the log path alone: this row expects
                                                       // Debug to stay at its default.
                                                       s.DebugOrLog = true;
                                                       s.AlleErlauben = 1;
                                                       s.Tolerant = true;
                                                       s.IconDateiGruen = "gruen.ico";
                                                       s.IconDateiGelb = "gelb.ico";
                                                       s.IconDateiRot = "rot.ico";
                                                       s.MenueInfo = 1;
                                                       s.DesktopInfo = 2;
                                                       s.XPos = 0;
                                                       s.YPos = -20;
                                                       s.FontFarbe = 255;
                                                       s.FensterFarbe = 63;
                                                       s.FarbeGruen = 0x00FF00;
                                                       s.FarbeGelb = 0x00FFFF;
                                                       s.FarbeRot = 255;
                                                     }},
                                         FixtureCase{"ByteOrderMarkAndCrLf", "bom_crlf.ini",
                                                     [](Settings& s) {
                                                       // Both values differ from the defaults 7654 and -10,
                                                       // so they show that the sections were recognised
                                                       // despite the byte order mark and the carriage
                                                       // returns.
                                                       s.LTCPPort = 8000;
                                                       s.XPos = 12;
                                                     }},
                                         FixtureCase{"CrOnlyLineEnds", "cr_only.ini",
                                                     [](Settings& s) {
                                                       // If a lone carriage return did not end a line, the
                                                       // file would be one long line and both keys would
                                                       // keep their defaults.
                                                       s.LTCPPort = 8001;
                                                       s.YPos = 13;
                                                     }}),
                         [](const testing::TestParamInfo<FixtureCase>& info) {
                           return std::string(info.param.name);
                         });

// The values when no file was found at all.
Settings WithoutFile(const std::string& path) {
  // A default-constructed Settings and the path, without the values a file would bring: the port
  // is 0 here, not 7654.
  Settings s;
  s.KonfigDateiPfad = path;
  return s;
}

using MissingFile = ConfigFolder;

// MissingFile is another name for ConfigFolder, as are SearchOrder and IconFile. The suites report
// under names of their own and share the fixture's folders and helpers.
TEST_F(MissingFile, OneFolderNamesItsPath) {
  const std::string folder = Folder("prog");
  const Configuration config = ReadConfiguration({{folder, ConfigLayer::Alone}}, regional_);
  EXPECT_FALSE(config.fileFound);
  EXPECT_EQ(config.missingMessage, "Konfigurations-Datei nicht gefunden:\r\n" + folder + "quotamelder.ini");
  EXPECT_EQ(config.KonfigMeldung, "");
  EXPECT_EQ(config.settings, WithoutFile(folder + "quotamelder.ini"));
  // WithoutFile builds on the same default constructor as the result, so the comparison above
  // cannot notice a changed default. These lines pin the values themselves.
  EXPECT_EQ(config.settings.FontFarbe, 16777215u);
  EXPECT_EQ(config.settings.FensterFarbe, kClBackground);
  EXPECT_EQ(config.settings.DefClientIP, "");
  EXPECT_EQ(config.settings.LTCPPort, 0);
}

// The message lists the paths in search order, divided by CR LF with none after the last. The
// settings can carry just one path and take that of the first place, although no file is there
// either.
TEST_F(MissingFile, EveryPlaceLookedAtIsNamed) {
  const std::string prog = Folder("prog");
  const std::string system = Folder("etc");
  const Configuration config =
      ReadConfiguration({{prog, ConfigLayer::Alone}, {system, ConfigLayer::Administrator}}, regional_);
  EXPECT_FALSE(config.fileFound);
  EXPECT_EQ(config.missingMessage, "Konfigurations-Datei nicht gefunden:\r\n" + prog + "quotamelder.ini\r\n" +
                                       system + "quotamelder.ini");
  EXPECT_EQ(config.settings, WithoutFile(prog + "quotamelder.ini"));
}

// It is not enough that the name exists: a folder called quotamelder.ini counts as no file, and
// the result is the same as for an empty place.
TEST_F(MissingFile, FolderOfThatNameDoesNotCount) {
  const std::string folder = Folder("prog");
  fs::create_directory(folder + "quotamelder.ini");
  const Configuration config = ReadConfiguration({{folder, ConfigLayer::Alone}}, regional_);
  EXPECT_FALSE(config.fileFound);
  EXPECT_EQ(config.settings, WithoutFile(folder + "quotamelder.ini"));
}

// With no place to search there is no folder to put before the name, so the message gives the file
// name by itself.
TEST_F(MissingFile, NoFolderNamesTheBareFileName) {
  const Configuration config = ReadConfiguration({}, regional_);
  EXPECT_FALSE(config.fileFound);
  EXPECT_EQ(config.missingMessage, "Konfigurations-Datei nicht gefunden:\r\nquotamelder.ini");
}

using SearchOrder = ConfigFolder;

// An empty program folder does not end the search. The administrator's file is then the first one
// read and gives KonfigDateiPfad, and the path that was tried in vain leaves no message.
TEST_F(SearchOrder, SecondFolderServesWhenFirstHasNone) {
  const std::string prog = Folder("prog");
  const std::string system = Folder("etc");
  Write(system + "quotamelder.ini", "[Programm]\nPort=4000\n");
  const Configuration config =
      ReadConfiguration({{prog, ConfigLayer::Alone}, {system, ConfigLayer::Administrator}}, regional_);
  ASSERT_TRUE(config.fileFound);
  EXPECT_EQ(config.missingMessage, "");
  EXPECT_EQ(config.settings.KonfigDateiPfad, system + "quotamelder.ini");
  EXPECT_EQ(config.settings.LTCPPort, 4000);
}

// Both files set the port, so 3000 shows that the second one did not overwrite the first.
TEST_F(SearchOrder, FirstFolderWins) {
  const std::string prog = Folder("prog");
  const std::string system = Folder("etc");
  Write(prog + "quotamelder.ini", "[Programm]\nPort=3000\n");
  Write(system + "quotamelder.ini", "[Programm]\nPort=4000\n");
  const Configuration config =
      ReadConfiguration({{prog, ConfigLayer::Alone}, {system, ConfigLayer::Administrator}}, regional_);
  EXPECT_EQ(config.settings.KonfigDateiPfad, prog + "quotamelder.ini");
  EXPECT_EQ(config.settings.LTCPPort, 3000);
}

TEST_F(SearchOrder, OversizedFileIsReadOnlyInItsFirstMebibyte) {
  // The filler is twice the limit and stands in a comment line, so the cut falls inside it and
  // splits no key. Port comes before it and is read; the Desktop section lies beyond the first
  // mebibyte, which leaves XPos at its default.
  const std::string filler(2 * 1024 * 1024, 'x');
  const Configuration config = ReadWith("[Programm]\nPort=5000\n;" + filler + "\n[Desktop]\nXPos=1\n");
  ASSERT_TRUE(config.fileFound);
  EXPECT_EQ(config.settings.LTCPPort, 5000);
  EXPECT_EQ(config.settings.XPos, -10);
}

// The text as a UTF-16 editor saves it: a byte order mark and two bytes per character.
std::string Utf16(std::string_view ascii) {
  // The two bytes of the mark announce the low byte first, hence the zero after each character.
  // The braces matter: std::string{c, '\0'} holds two characters, while parentheses would take c
  // as a count.
  std::string text = "\xFF\xFE";
  for (const char c : ascii) text += std::string{c, '\0'};
  return text;
}

struct WarningCase {
  const char* name;
  std::string ini;
  std::vector<std::string> warnings;
};

void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

class CheckWarnings : public ConfigFolder, public testing::WithParamInterface<WarningCase> {};

// Compares the whole list, so an extra warning fails a case just as a missing or misplaced one
// does.
TEST_P(CheckWarnings, NameEveryValueThatFellBackOrIsIgnored) {
  EXPECT_EQ(ReadWith(GetParam().ini).warnings, GetParam().warnings);
}

// What the log's check says of a path that is no UTF-8. To Linux a name is bytes, and the folder
// of this one is missing; Windows names files in UTF-16, which such a text has no way into.
#ifdef _WIN32
const std::string kLatin1LogProblem = "the path is no UTF-8 text";
#else
const std::string kLatin1LogProblem = "the folder /home/sch\\xFCler does not exist";
#endif

INSTANTIATE_TEST_SUITE_P(
    Table, CheckWarnings,
    testing::Values(
        WarningCase{
            "CleanFileGivesNone", "[Programm]\nClientIP=10.0.0.1\nPort=7654\n[desktop]\nFensterFarbe=\n", {}},
        WarningCase{"PortOutOfRange",
                    "[Programm]\nPort=65536\n",
                    {"line 2: [Programm] Port=65536 is outside 1 to 65535; 7654 is used"}},
        WarningCase{"PortNoNumber",
                    "[Programm]\nPort=76S4\n",
                    {"line 2: [Programm] Port=76S4 is no number; the default is used"}},
        WarningCase{"NegativeLogSize",
                    "[Programm]\nlogDateiMaxMB=-5\n",
                    {"line 2: [Programm] logDateiMaxMB=-5 is negative; 10 is used"}},
        WarningCase{"PortOfTheAdministrator",
                    "[Programm]\nPort=80\n",
                    {"line 2: [Programm] Port=80 is below 1024, where a normal user may not listen"}},
        WarningCase{"NumbersThatAreNone",
                    "[Programm]\npoorman=zwei\ndebug=yes\n[Desktop]\nXPos=-1O\nrot=red\nFontFarbe=weiss\n",
                    {"line 2: [Programm] poorman=zwei is no number; the default is used",
                     "line 3: [Programm] debug=yes is no number; the default is used",
                     "line 5: [Desktop] XPos=-1O is no number; the default is used",
                     "line 6: [Desktop] rot=red is no number; the default is used",
                     "line 7: [Desktop] FontFarbe=weiss is no number; the default is used"}},
        WarningCase{"InvalidClientIP",
                    "[Programm]\nClientIP=192.168.0.300\n",
                    {"line 2: [Programm] ClientIP=192.168.0.300 is no IPv4 address; 127.0.0.1 is used"}},
        WarningCase{"NonCanonicalClientIP",
                    "[Programm]\nClientIP=127.000.000.001\n",
                    {"line 2: [Programm] ClientIP=127.000.000.001 is read as 127.0.0.1; write it so"}},
        WarningCase{"DuplicateKey",
                    "[Programm]\nPort=7000\n[Desktop]\n[programm]\nPORT=8000\n",
                    {"line 5: [programm] PORT is given again and ignored; line 2 counts"}},
        WarningCase{"UnknownNamesAndStrayLines",
                    "Port=1\n[Programm]\nPrt=1\n[Drucker]\nName=x\nName=y\n[Desktop]\nlogDatei=q.log\n",
                    {"line 1: Port stands before any section and is ignored",
                     "line 3: [Programm] Prt is not a setting of Quotamelder and is ignored",
                     "line 4: [Drucker] is not a section of Quotamelder; its keys are ignored (did you mean "
                     "[Desktop]?)",
                     "line 8: [Desktop] logDatei is not a setting of Quotamelder and is ignored"}},
        WarningCase{
            "SavedAsUtf16",
            Utf16("[Programm]\r\nPort=1\r\n"),
            {"the file has neither a [Programm] nor a [Desktop] section (saved as UTF-16?): every setting "
             "has its default"}},
        WarningCase{
            "LogInAMissingFolder",
            "[Programm]\nlogDatei=/nonexistent/q.log\n",
            {"line 2: [Programm] logDatei: /nonexistent/q.log is not written: the folder /nonexistent "
             "does not exist"}},
        WarningCase{
            "MissingBalanceAndIconFiles",
            "[Programm]\nBalance Datei=/nonexistent/balance.txt\nIcon-Datei-Gelb=gelb.ico\n",
            {"line 2: [Programm] Balance Datei: /nonexistent/balance.txt does not exist",
             "line 3: [Programm] Icon-Datei-Gelb: gelb.ico does not exist in the configuration folder"}},
        WarningCase{
            "MisspeltSectionNamesTheNearestAndNotEachKey",
            "[Programme]\nClientIP=10.0.0.5\nPort=7000\n[desktop ]\nXPos=1\n[Dektop]\nInfo=1\n",
            {"line 1: [Programme] is not a section of Quotamelder; its keys are ignored (did you mean "
             "[Programm]?)",
             "line 6: [Dektop] is not a section of Quotamelder; its keys are ignored (did you mean "
             "[Desktop]?)"}},
        WarningCase{
            "PathInLatin1IsNamedWithTheEncoding",
            "[Programm]\nlogDatei=/home/sch\xFCler/q.log\nBalance Datei=/nonexistent/gr\xF6\xDF"
            "e.txt\n",
            {"line 2: [Programm] logDatei=/home/sch\\xFCler/q.log is no UTF-8: the file seems saved in "
             "another encoding (as Latin-1 it reads /home/sch\xC3\xBCler/q.log); save it as UTF-8",
             "line 2: [Programm] logDatei: /home/sch\\xFCler/q.log is not written: " + kLatin1LogProblem,
             "line 3: [Programm] Balance Datei=/nonexistent/gr\\xF6\\xDFe.txt is no UTF-8: the file seems "
             "saved in another encoding (as Latin-1 it reads /nonexistent/gr\xC3\xB6\xC3\x9F"
             "e.txt); save "
             "it as UTF-8",
             "line 3: [Programm] Balance Datei: /nonexistent/gr\\xF6\\xDFe.txt does not exist"}},
        WarningCase{"WarningsInLineOrder",
                    "[Desktop]\nXPos=x\n[Programm]\nIcon-Datei-Rot=rot.ico\nPort=0\nFoo=1\n",
                    {"line 2: [Desktop] XPos=x is no number; the default is used",
                     "line 4: [Programm] Icon-Datei-Rot: rot.ico does not exist in the configuration folder",
                     "line 5: [Programm] Port=0 is outside 1 to 65535; 7654 is used",
                     "line 6: [Programm] Foo is not a setting of Quotamelder and is ignored"}}),
    [](const testing::TestParamInfo<WarningCase>& info) { return std::string(info.param.name); });

// Passes empty UserFolders where ReadWith would pass kSchueler, so there is nothing to put in
// place of the tilde. The path is dropped rather than used as written, and as debug is not set
// either, DebugOrLog stays off.
TEST_F(ConfigFolder, LogPathThatCannotBePlacedWritesNoLog) {
  const std::string folder = Folder("prog");
  Write(folder + "quotamelder.ini", "[Programm]\nlogDatei=~/q.log\n");
  const Configuration config = ReadConfiguration({{folder, ConfigLayer::Alone}}, regional_, UserFolders{});
  EXPECT_EQ(config.settings.logDateiPfad, "");
  EXPECT_FALSE(config.settings.DebugOrLog);
  EXPECT_EQ(config.warnings,
            std::vector<std::string>{"line 2: [Programm] logDatei=~/q.log: HOME is not set, so ~ "
                                     "cannot be expanded; no log is written"});
}

// The file sets few keys, but the report has an entry for each setting, in a fixed order and not
// in that of the file. The unknown key poster gets no entry.
TEST_F(ConfigFolder, ReportGivesEverySettingWithItsSource) {
  const Configuration config =
      ReadWith("[Programm]\nClientIP=010.0.0.1\nPort=65536\nposter=1\ndebug=x\n[Desktop]\nrot=$FF\n");
  std::vector<std::string> lines;
  for (const SettingReport& entry : config.report) {
    // Any source other than File and Refused is printed as default.
    const char* source = entry.source == SettingSource::File      ? "file"
                         : entry.source == SettingSource::Refused ? "refused"
                                                                  : "default";
    // An empty value leaves two blanks in a row, as in the expected entry of logDatei.
    lines.push_back(entry.section + " " + entry.key + " " + entry.value + " " + source);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Programm ClientIP 10.0.0.1 file",   "Programm Port 7654 refused",
                       "Programm poorman 2.00 default",     "Programm Balance Datei  default",
                       "Programm debug off refused",        "Programm logDatei  default",
                       "Programm logDateiMaxMB 10 default", "Programm AlleErlauben off default",
                       "Programm Tolerant off default",     "Programm Icon-Datei-Gruen  default",
                       "Programm Icon-Datei-Gelb  default", "Programm Icon-Datei-Rot  default",
                       "Desktop Menue off default",         "Desktop Info 0 default",
                       "Desktop XPos -10 default",          "Desktop YPos 10 default",
                       "Desktop FontFarbe $FFFFFF default", "Desktop FensterFarbe desktop colour default",
                       "Desktop gruen $008000 default",     "Desktop gelb $00FFFF default",
                       "Desktop rot $0000FF file"}));
}

// One file in a place of the layers; {0}, {1}... in the expected texts stand for the
// path of the file in place 0, 1...
struct LayerFile {
  // Decides how the file ranks against those of the other places, not just where it is looked for.
  ConfigLayer layer;
  std::optional<std::string> ini;  // nothing: no file in that place
};

struct LayerCase {
  const char* name;
  std::vector<LayerFile> places;
  // An index into places. It has to name a place that has a file, counted together with the empty
  // ones before it.
  std::size_t first;                      // the place of the first file read, KonfigDateiPfad
  std::function<void(Settings&)> change;  // applied to the values of a file without keys
  std::vector<std::string> warnings;
};

void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.name; }

class ReadLayers : public ConfigFolder, public testing::WithParamInterface<LayerCase> {
 protected:
  // The text with each {i} replaced by the path of place i.
  std::string WithPaths(std::string text) const {
    // After each replacement the search starts at the beginning of the text again, so that a mark
    // used twice is replaced twice. This ends only as long as no path contains such a mark itself.
    for (std::size_t i = 0; i < paths_.size(); ++i) {
      const std::string mark = "{" + std::to_string(i) + "}";
      for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
        text.replace(at, mark.size(), paths_[i]);
    }
    return text;
  }
  // Has to run before WithPaths or any use of paths_, which it fills on the way. It may run once
  // per test, as a second call would append the paths again.
  Configuration Read() {
    std::vector<ConfigPlace> places;
    for (const LayerFile& file : GetParam().places) {
      // Numbered by the places collected so far, so the folders are place0, place1 and so on, in
      // the order of the case.
      const std::string folder = Folder("place" + std::to_string(places.size()));
      if (file.ini) Write(folder + "quotamelder.ini", *file.ini);
      places.push_back({folder, file.layer});
      // Recorded for a place without a file too. Otherwise {2} would no longer mean the third
      // place once an earlier one is empty.
      paths_.push_back(folder + "quotamelder.ini");
    }
    return ReadConfiguration(places, regional_);
  }

  std::vector<std::string> paths_;
};

TEST_P(ReadLayers, AdministratorsKeysWinTheUsersFillInTheDefaultsComeLast) {
  // First of all, since the expected settings and the warnings below are built from the paths it
  // records.
  const Configuration config = Read();
  ASSERT_TRUE(config.fileFound);
  Settings expected = FileDefaults(paths_[GetParam().first]);
  if (GetParam().change) GetParam().change(expected);
  EXPECT_EQ(config.settings, expected);
  std::vector<std::string> warnings;
  for (const std::string& warning : GetParam().warnings) warnings.push_back(WithPaths(warning));
  EXPECT_EQ(config.warnings, warnings);
}

constexpr ConfigLayer kAlone = ConfigLayer::Alone;
constexpr ConfigLayer kAdmin = ConfigLayer::Administrator;
constexpr ConfigLayer kUser = ConfigLayer::User;
constexpr ConfigLayer kDefaults = ConfigLayer::Defaults;
// Apart from poorman, these values equal those of FileDefaults. A BWarning of 300 instead of 200
// is therefore the sign that this file was read.
const std::string kShipped =
    "[Programm]\nClientIP=127.0.0.1\nPort=7654\npoorman=3.00\nAlleErlauben=0\n[Desktop]\nInfo=0\n";

// A file of the Alone layer shuts out the others: in that row BWarning stays 200, although the
// defaults file says 3.00, and the administrator's ClientIP has no effect. In the other rows a key
// is taken from the first file that sets it, and the files after it fill the gaps. These warnings
// begin with the path of their file, which the tables for a single file do not expect.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadLayers,
    testing::Values(
        LayerCase{"UsersFileOfOneKeyKeepsTheAdministratorsClientIP",
                  {{kAlone, {}}, {kAdmin, "[Programm]\nClientIP=10.0.0.5\n"}, {kUser, "[Desktop]\nInfo=1\n"}},
                  1,
                  [](Settings& s) {
                    // The user's file sets nothing but Info, and that does not push the
                    // administrator's address back to the default.
                    s.DefClientIP = "10.0.0.5";
                    s.DesktopInfo = 1;
                  },
                  {}},
        LayerCase{"UsersKeyTheAdministratorSetsIsIgnoredAndNamed",
                  {{kAlone, {}},
                   {kAdmin, "[Programm]\nClientIP=10.0.0.5\nPort=7000\n"},
                   {kUser, "[programm]\nAlleErlauben=1\nclientip=10.9.9.9\n"},
                   {kDefaults, kShipped}},
                  1,
                  [](Settings& s) {
                    // Each file contributes: address and port come from the administrator,
                    // AlleErlauben from the user and the warning limit of 3.00 from the defaults.
                    // The user's clientip loses although it is spelt in lower case. Only that loss
                    // is named; the ClientIP and Port of the defaults file are overruled without a
                    // warning.
                    s.DefClientIP = "10.0.0.5";
                    s.LTCPPort = 7000;
                    s.AlleErlauben = 1;
                    s.BWarning = 300;
                  },
                  {"{2}, line 3: [programm] clientip=10.9.9.9 is ignored: the administrator's {1} sets it in "
                   "line 2"}},
        LayerCase{"DefaultsServeAlone",
                  {{kAlone, {}}, {kAdmin, {}}, {kUser, {}}, {kDefaults, kShipped}},
                  3,
                  [](Settings& s) { s.BWarning = 300; },
                  {}},
        LayerCase{"ProgramFoldersFileStaysAlone",
                  {{kAlone, "[Programm]\nPort=3000\n"},
                   {kAdmin, "[Programm]\nClientIP=10.0.0.5\n"},
                   {kDefaults, kShipped}},
                  0,
                  [](Settings& s) { s.LTCPPort = 3000; },
                  {}},
        LayerCase{
            "FirstAdministratorFolderWinsOverTheNext",
            {{kAdmin, "[Programm]\nPort=7001\n"}, {kAdmin, "[Programm]\nPort=7002\ndebug=1\n"}},
            0,
            [](Settings& s) {
              // The second file loses its port and gets a warning, but its debug=1 counts, because
              // the first file leaves that key unset.
              s.LTCPPort = 7001;
              s.Debug = 1;
              s.DebugOrLog = true;
            },
            {"{1}, line 2: [Programm] Port=7002 is ignored: the administrator's {0} sets it in line 2"}},
        LayerCase{
            "WarningsFileByFileEachInLineOrder",
            {{kAdmin, "[Programm]\nPort=x\nFoo=1\n"}, {kUser, "[Programme]\nPort=1\n[Desktop]\nXPos=y\n"}},
            0,
            {},
            {"{0}, line 2: [Programm] Port=x is no number; the default is used",
             "{0}, line 3: [Programm] Foo is not a setting of Quotamelder and is ignored",
             "{1}, line 1: [Programme] is not a section of Quotamelder; its keys are ignored (did you mean "
             "[Programm]?)",
             "{1}, line 4: [Desktop] XPos=y is no number; the default is used"}}),
    [](const testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

TEST_F(ConfigFolder, ReportNamesTheFileOfEverySettingAndMarksEachFileRead) {
  const std::string admin = Folder("etc");
  const std::string user = Folder("home");
  const std::string shipped = Folder("share");
  Write(admin + "quotamelder.ini", "[Programm]\nClientIP=10.0.0.5\nIcon-Datei-Gruen=gruen.ico\n");
  Write(admin + "gruen.ico", "icon");
  // Out of range on purpose: the report then has to show the default 7654 and still name the
  // user's file as the one whose value was refused.
  Write(user + "quotamelder.ini", "[Programm]\nPort=99999\n");
  Write(shipped + "quotamelder.ini", kShipped);
  const Configuration config = ReadConfiguration(
      {{Folder("bin"), kAlone}, {admin, kAdmin}, {user, kUser}, {shipped, kDefaults}}, regional_);
  // An icon is named relative to the file that sets it, so the folder has to be that file's and
  // not the one of the first place. For Port the user's folder is given although its value was
  // refused.
  EXPECT_EQ(FolderOf(config, "Icon-Datei-Gruen"), admin);
  EXPECT_EQ(FolderOf(config, "Port"), user);
  const std::string text = ConfigReportText(config);
  // Each line is looked for separately, so the test leaves the rest of the report free to change.
  // The last entry is wrapped in std::string because a list of mixed types would not compile: the
  // others are strings already through their concatenation.
  for (const std::string& line :
       {"  " + admin + "quotamelder.ini  <- read (the administrator's: its keys hold for every user)\n",
        "  " + user + "quotamelder.ini  <- read (the user's: sets what the administrator left unset)\n",
        "  " + shipped + "quotamelder.ini  <- read (the package's defaults)\n",
        "Read: " + admin + "quotamelder.ini, then " + user + "quotamelder.ini, then " + shipped +
            "quotamelder.ini\n",
        "  ClientIP         = 10.0.0.5         (" + admin + "quotamelder.ini)\n",
        "  Port             = 7654             (default, the value in " + user +
            "quotamelder.ini is refused)\n",
        "  poorman          = 3.00             (" + shipped + "quotamelder.ini)\n",
        std::string("  logDatei         =                  (default)\n")}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nnot in\n" << text;
  }
}

using IconFile = ConfigFolder;

TEST_F(IconFile, FoundOnlyAsFileInTheFolder) {
  const std::string folder = Folder("prog");
  Write(folder + "gruen.ico", "icon");
  // The name exists in the folder but is no file, so the lookup below has to give nothing.
  fs::create_directory(folder + "sub.ico");
  EXPECT_EQ(IconFilePath(folder, "gruen.ico"), folder + "gruen.ico");
  EXPECT_EQ(IconFilePath(folder, ""), "");
  EXPECT_EQ(IconFilePath(folder, "gelb.ico"), "");
  EXPECT_EQ(IconFilePath(folder, "sub.ico"), "");
  // An absolute name is still appended to the folder, so it names nothing there.
  EXPECT_EQ(IconFilePath(folder, folder + "gruen.ico"), "");
}

}  // namespace
}  // namespace qm
