/*
 * Checks which target a log line reaches, how it is stamped, how line ends and overlong texts are
 * handled, and that a failing target does not disturb the caller. The fixture gives every test a
 * folder of its own, a clock that reads a settable time, and a window that is only a vector of
 * strings. A test sets the time, logs, then compares the file's exact bytes and the collected
 * window lines. The file outlives each Log, so logs made one after another in a test append to the
 * same file.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/regional.h"
#include "tests/support/file_contents.h"

namespace qm {
namespace {

// std::tm counts years from 1900 and months from 0, so At(2012, 7, 30, ...) stores 112 and 6. The
// weekday and the day of the year stay 0.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

using test::Slurp;

class LogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("qm_log_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The folder's name can come up again in a later run, so what an aborted run left behind is
    // cleared first; otherwise the appending log would add to old lines.
    std::filesystem::remove_all(dir_);
    // The name of a parameterised test holds a slash, as in
    // KeepsTheHeadAndNamesTheFullSize/BeyondBothBounds, so the parent folder has to be made as
    // well.
    std::filesystem::create_directories(dir_);
    path_ = dir_ / "quotamelder.log";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  Log MakeLog(bool debug, bool withFile, LogLimits limits = {}) {
    // The clock reads now_ at the time of the call, so a test may change now_ after the log is
    // made. Both lambdas hold the fixture and not the log, which is why the log can be returned by
    // value.
    const auto clock = [this] { return now_; };
    Log log(regional_, clock, limits);
    // An empty path switches the file target off.
    log.Configure(debug, withFile ? path_.string() : std::string());
    log.BindWindow([this](std::string_view line) { window_.emplace_back(line); });
    return log;
  }

  RegionalSettings regional_ = RegionalSettings::German();
  std::tm now_ = At(2012, 7, 30, 14, 5, 9);
  std::filesystem::path dir_;
  std::filesystem::path path_;
  std::vector<std::string> window_;
};

TEST_F(LogFile, TargetsFollowDebugAndLogFileSettings) {
  {
    Log log = MakeLog(true, false);
    log.LogMsg("nur Fenster");
    EXPECT_EQ(window_, std::vector<std::string>{"nur Fenster"});
    EXPECT_FALSE(std::filesystem::exists(path_));
  }
  // The window's lines belong to the fixture and not to one log, so they are cleared before the
  // next log is tried.
  window_.clear();
  {
    Log log = MakeLog(false, true);
    EXPECT_TRUE(log.DebugOrLog());
    log.LogMsg("nur Datei");
    // DebugLine goes to the window alone, and only with debug on: here it leaves no trace at all,
    // and in the next block the file lacks it too.
    log.DebugLine("... kein Debug");
    EXPECT_TRUE(window_.empty());
    EXPECT_EQ(Slurp(path_), "30.07.2012 14:05:09 nur Datei\r\n");
  }
  {
    Log log = MakeLog(true, true);
    log.LogMsg("beide");
    log.DebugLine("... nur Fenster");
    EXPECT_EQ(window_, (std::vector<std::string>{"beide", "... nur Fenster"}));
    EXPECT_EQ(Slurp(path_), "30.07.2012 14:05:09 nur Datei\r\n30.07.2012 14:05:09 beide\r\n");
  }
  Log off = MakeLog(false, false);
  EXPECT_FALSE(off.DebugOrLog());
}

TEST_F(LogFile, LineEndsInsideTheTextBecomeCrLfAndOnlyTheFirstLineIsStamped) {
  Log log = MakeLog(false, true);
  // CR LF, a lone LF and a lone CR each count as one line end. An empty text still gives a full
  // line of stamp, blank and CR LF.
  log.LogMsg("eins\r\nzwei\ndrei\rvier");
  log.LogMsg("");
  EXPECT_EQ(Slurp(path_), "30.07.2012 14:05:09 eins\r\nzwei\r\ndrei\r\nvier\r\n30.07.2012 14:05:09 \r\n");
}

TEST_F(LogFile, AppendsWithoutRewritingExistingLines) {
  // The old text has no line end at its end, so the log first puts a CR LF. The lone LF inside it
  // must stay unconverted.
  std::ofstream(path_, std::ios::binary) << "alt1\nalt2";  // the temporary closes it here
  Log log = MakeLog(false, true);
  log.LogMsg("neu");
  log.LogMsg("neu2");
  // The old lines stay as they were; the new one starts on its own line.
  EXPECT_EQ(Slurp(path_), "alt1\nalt2\r\n30.07.2012 14:05:09 neu\r\n30.07.2012 14:05:09 neu2\r\n");
}

TEST_F(LogFile, FirstSecondAfterMidnightCarriesTheDateAlone) {
  Log log = MakeLog(false, true);
  // At exactly 00:00:00 the stamp leaves the time out; one second later it is whole again.
  now_ = At(2026, 12, 20, 0, 0, 0);
  log.LogMsg("Mitternacht");
  now_ = At(2026, 12, 20, 0, 0, 1);
  log.LogMsg("danach");
  EXPECT_EQ(Slurp(path_), "20.12.2026 Mitternacht\r\n20.12.2026 00:00:01 danach\r\n");
}

TEST_F(LogFile, EnglishStampUsesTheEnglishForms) {
  regional_ = RegionalSettings::English();
  Log log = MakeLog(false, true);
  now_ = At(2026, 3, 4, 15, 6, 7);
  log.LogMsg("x");
  EXPECT_EQ(Slurp(path_), "03/04/2026 03:06:07 PM x\r\n");
}

// A mode of the file's own is POSIX's; on Windows the folder's access list passes to it.
#ifndef _WIN32
TEST_F(LogFile, NewFileIsPrivateToItsOwner) {
  Log log = MakeLog(false, true);
  log.LogMsg("x");
  const auto perms = std::filesystem::status(path_).permissions();
  // The mask leaves only the permission bits, which must be exactly 0600.
  EXPECT_EQ(perms & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}
#endif

// Three failures in turn: a folder that is missing, a folder in the file's place, and a window
// callback that throws.
TEST_F(LogFile, FailuresAreSwallowed) {
  Log log(regional_, [this] { return now_; });
  log.Configure(false, (dir_ / "kein" / "ordner" / "x.log").string());
  EXPECT_NO_THROW(log.LogMsg("geht verloren"));
  log.Configure(false, dir_.string());  // a folder, not a file
  EXPECT_NO_THROW(log.LogMsg("geht verloren"));
  log.Configure(true, "");
  log.BindWindow([](std::string_view) { throw std::runtime_error("kaputt"); });
  EXPECT_NO_THROW(log.LogMsg("Fenster wirft"));
}

TEST_F(LogFile, WindowLinesBeforeBindingAreDroppedButTheFileGetsThem) {
  Log log(regional_, [this] { return now_; });
  log.Configure(true, path_.string());
  log.LogMsg("frueh");
  EXPECT_EQ(Slurp(path_), "30.07.2012 14:05:09 frueh\r\n");
  EXPECT_TRUE(window_.empty());
}

// FIFOs are POSIX's.
#ifndef _WIN32
TEST_F(LogFile, FifoAtTheLogPathIsSkippedAndNeverBlocks) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  Log log = MakeLog(false, true);
  // More than a pipe holds: a writer that opened the FIFO would wait here for ever.
  const std::string request(1024 * 1024, 'x');
  for (int i = 0; i < 3; ++i) log.LogMsg(request);
  // Still a FIFO: it was neither renamed away nor replaced by a fresh regular file.
  EXPECT_EQ(std::filesystem::status(path_).type(), std::filesystem::file_type::fifo);
}
#endif

TEST_F(LogFile, SizeLimitIsGivenInMebibytes) {
  Log log(regional_, [this] { return now_; });
  log.Configure(false, path_.string(), 1);
  const std::string text(60 * 1024, 'x');
  // The stamp with its blank takes 20 bytes and CR LF 2, so a line is 61462 bytes. 17 lines make
  // 1044854 of 1048576 bytes; the 18th would reach 1106316 and so opens a new file.
  const std::size_t line = 20 + text.size() + 2;  // 17 of them fit into 1 MiB
  for (int i = 0; i < 18; ++i) log.LogMsg(text);
  EXPECT_EQ(std::filesystem::file_size(path_.string() + ".1"), 17 * line);
  EXPECT_EQ(std::filesystem::file_size(path_), line);
}

// Each target takes at most its bound of one text; the rest is cut and the whole size named.
struct CutCase {
  const char* name;
  std::string text;
  std::string fileText;  // after the stamp and its blank, before the final CR LF
  std::string windowText;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class Cut : public LogFile, public ::testing::WithParamInterface<CutCase> {};

TEST_P(Cut, KeepsTheHeadAndNamesTheFullSize) {
  // The file takes 24 bytes of a text and the window 8, not counting the added note.
  Log log = MakeLog(true, true, LogLimits{24, 8});
  log.LogMsg(GetParam().text);
  EXPECT_EQ(Slurp(path_), "30.07.2012 14:05:09 " + GetParam().fileText + "\r\n");
  EXPECT_EQ(window_, std::vector<std::string>{GetParam().windowText});
  window_.clear();
  log.DebugLine(GetParam().text);
  EXPECT_EQ(window_, std::vector<std::string>{GetParam().windowText});
}

// The umlauts are spelt as UTF-8 bytes. A hex escape runs on as long as hex digits follow, which r
// and n are not.
const std::string kCut = " [gek\xC3\xBCrzt, ganze L\xC3\xA4nge: ";

// Bounds and sizes count bytes of the text as given. In NeverInsideACharacter the last letter
// takes bytes 8 and 9, so a cut at 8 would split it and falls back to 7. In LineEndsOfTheHeadKept
// the head up to the brace is 13 bytes, which leaves 11 of the 24 for the y's, and the whole is 13
// + 20 + 1 = 34.
INSTANTIATE_TEST_SUITE_P(
    Texts, Cut,
    ::testing::Values(
        CutCase{"AtTheBoundsWhole", "12345678", "12345678", "12345678"},
        CutCase{"BeyondTheWindowBound", "123456789", "123456789", "12345678" + kCut + "9 Bytes]"},
        CutCase{"BeyondBothBounds", std::string(30, 'x'), std::string(24, 'x') + kCut + "30 Bytes]",
                std::string(8, 'x') + kCut + "30 Bytes]"},
        CutCase{"NeverInsideACharacter", "1234567\xC3\xBC", "1234567\xC3\xBC", "1234567" + kCut + "9 Bytes]"},
        CutCase{"LineEndsOfTheHeadKept", "Received: \r\n{" + std::string(20, 'y') + "}",
                "Received: \r\n{" + std::string(11, 'y') + kCut + "34 Bytes]",
                "Received" + kCut + "34 Bytes]"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
