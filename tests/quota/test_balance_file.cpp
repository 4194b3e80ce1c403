/*
 * Runs ReadBalanceFile on real files and checks three results together: whether a balance was
 * found, the exact message for the user, and the DruckQuota left in the tracker. Small stored
 * reports cover line ends, separators and failures, while a second fixture generates files of
 * about three MiB to pin how far into a file the reader looks. In each test a RecordingView is
 * made before the tracker built on it. The table test also requires that view to stay without
 * calls, because reading at start-up must not touch icon or windows.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "base/regional.h"
#include "quota/balance_file.h"
#include "tests/quota/recording_view.h"

namespace qm {
namespace {

// The closing slash matters: file names are appended directly, and an empty name leaves the folder
// itself as the path, which the FolderIsNoFile case relies on.
const std::string kDataDir = std::string(QM_TEST_DATA) + "/balance/";
const std::string kFormatWarning = "Warnung: Die Balance-Datei hat nicht das erwartete Format.";
// Also expected for a file that holds nothing but blank lines, not just for one of zero bytes.
const std::string kEmptyWarning = "Warnung: Die Balance-Datei ist leer.";

struct FileCase {
  const char* name;
  const char* file;
  // The same report is read under both settings and must give the same number, so the separator in
  // the file need not match the regional one.
  bool english;
  bool found;
  // Counted in hundredths: a report with 12.34 gives 1234.
  std::int32_t druckQuota;  // afterwards; the tracker starts with no information
  std::string message;
  friend void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }
};

class BalanceFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(BalanceFileTest, ReadsTheReportOrSaysWhyNot) {
  const FileCase& c = GetParam();
  const RegionalSettings regional = c.english ? RegionalSettings::English() : RegionalSettings::German();
  RecordingView view;
  QuotaTracker tracker(regional, view);
  const BalanceFileOutcome outcome = ReadBalanceFile(kDataDir + c.file, tracker);
  EXPECT_EQ(outcome.found, c.found);
  EXPECT_EQ(outcome.message, c.message);
  EXPECT_EQ(tracker.DruckQuota, c.druckQuota);
  EXPECT_TRUE(view.calls.empty()) << "start-up updates the windows itself";
}

// A readable file without a usable balance gives the format warning, an empty one the other
// warning. A missing file and a folder share one error text, which quotes the path on a line of
// its own.
INSTANTIATE_TEST_SUITE_P(
    Reports, BalanceFileTest,
    ::testing::Values(
        FileCase{"LineFeedReport", "report_lf.txt", false, true, 1234, ""},
        FileCase{"LineFeedReportEnglish", "report_lf.txt", true, true, 1234, ""},
        FileCase{"CrLfReportWithComma", "report_crlf_comma.txt", false, true, 375, ""},
        FileCase{"CrLfReportWithCommaEnglish", "report_crlf_comma.txt", true, true, 375, ""},
        FileCase{"CarriageReturnReportNegative", "report_cr_negative.txt", false, true, -500, ""},
        FileCase{"NumberOnTheLastLineBelowTheMarker", "report_number_next_line.txt", false, true, 750, ""},
        FileCase{"GroupedNumber", "report_grouped.txt", false, true, 123456, ""},
        FileCase{"GroupedNumberEnglish", "report_grouped.txt", true, true, 123456, ""},
        FileCase{"WordIsNoBalance", "report_word.txt", false, false, QuotaUnbekannt, kFormatWarning},
        FileCase{"LowerCaseMarker", "report_lowercase.txt", false, false, QuotaUnbekannt, kFormatWarning},
        FileCase{"NoMarker", "report_no_marker.txt", false, false, QuotaUnbekannt, kFormatWarning},
        FileCase{"EmptyFile", "empty.txt", false, false, QuotaUnbekannt, kEmptyWarning},
        FileCase{"OnlyBlankLines", "blank_lines.txt", false, false, QuotaUnbekannt, kEmptyWarning},
        FileCase{"MissingFile", "nicht_da.txt", false, false, QuotaUnbekannt,
                 "Fehler: Die Balance-Datei \r\n" + kDataDir + "nicht_da.txt\r\nexistiert nicht!"},
        FileCase{"FolderIsNoFile", "", false, false, QuotaUnbekannt,
                 "Fehler: Die Balance-Datei \r\n" + kDataDir + "\r\nexistiert nicht!"}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike a path that leads nowhere, an empty path is no error: the message stays empty too.
TEST(BalanceFile, EmptyPathReadsAndReportsNothing) {
  const RegionalSettings german = RegionalSettings::German();
  RecordingView view;
  QuotaTracker tracker(german, view);
  const BalanceFileOutcome outcome = ReadBalanceFile("", tracker);
  EXPECT_FALSE(outcome.found);
  EXPECT_EQ(outcome.message, "");
  EXPECT_EQ(tracker.DruckQuota, QuotaUnbekannt);
}

class LargeBalanceFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder, so the tests of this fixture don't share one.
    // Removing it first clears what an aborted run may have left.
    dir_ = std::filesystem::temp_directory_path() /
           ("qm_balance_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The head, filler lines up to about three MiB, then the tail.
  std::string Write(const std::string& head, const std::string& tail) {
    const auto path = dir_ / "balance.txt";
    // Binary mode keeps each line feed a single byte, so the size is the same on every platform.
    // The stream closes on return, before the caller opens the file.
    std::ofstream out(path, std::ios::binary);
    out << head;
    const std::string line = std::string(63, 'x') + "\n";
    // 3 * 1024 * 1024 / 64 is 49152 lines of 64 bytes (63 letters and the line feed), which puts
    // the tail 3145728 bytes behind the head.
    for (int i = 0; i < 3 * 1024 * 1024 / 64; ++i) out << line;
    out << tail;
    return path.string();
  }

  const RegionalSettings german_ = RegionalSettings::German();
  RecordingView view_;
  // Must stay below the settings and the view, as members are initialised in the order of their
  // declaration.
  QuotaTracker tracker_{german_, view_};
  std::filesystem::path dir_;
};

// The tail holds a second balance of 1.00; a result of 100 instead of 1234 would mean the later
// one had won.
TEST_F(LargeBalanceFile, BalanceInTheFirstMebibyteIsRead) {
  const std::string path = Write("Account balance : 12.34\nTotal paid : 7.66\n", "Account balance : 1.00\n");
  const BalanceFileOutcome outcome = ReadBalanceFile(path, tracker_);
  EXPECT_TRUE(outcome.found);
  EXPECT_EQ(tracker_.DruckQuota, 1234);
}

// The file has content but no marker in the part that is read, so it counts as wrongly formatted,
// not as empty.
TEST_F(LargeBalanceFile, BalanceBeyondTheFirstMebibyteIsNotSeen) {
  const std::string path = Write("Report\n", "Account balance : 12.34\nTotal paid : 7.66\n");
  const BalanceFileOutcome outcome = ReadBalanceFile(path, tracker_);
  EXPECT_FALSE(outcome.found);
  EXPECT_EQ(outcome.message, kFormatWarning);
  EXPECT_EQ(tracker_.DruckQuota, QuotaUnbekannt);
}

}  // namespace
}  // namespace qm
