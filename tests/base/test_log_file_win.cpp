// The log file on Windows: rotation while the file is open here and in another program, two
// writers of one file, a folder with umlauts, devices and folders left alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/log_file.h"
#include "base/utf8_path.h"
#include "tests/support/file_contents.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

using test::Line;
using test::Slurp;

// Gives each test a log path inside a folder with umlauts. The path is kept as UTF-8 text, the
// form Configure takes, and turned back into a path only to look at the files.
class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::FreshTestFolder("qm_log_file_",
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "Prüfung Jürgen");
    path_ = Utf8FromPath(dir_ / "Prüfung Jürgen" / "Drucker.log");
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path At(const std::string& suffix = {}) const { return PathFromUtf8(path_ + suffix); }

  // Collects complaints in the fixture instead of reporting them, one per line, so that a test can
  // count line ends. The log refers to the fixture and must not outlive it.
  LogFile Quiet(std::chrono::milliseconds pathCheck = LogFile::kPathCheck) {
    return LogFile(pathCheck, [this](const std::string& text) { complaints_ += text + "\n"; });
  }

  fs::path dir_;
  std::string path_;
  std::string complaints_;
};

TEST_F(LogFileTest, RotatesInAFolderWithUmlautsWhileAnotherProgramReadsTheFile) {
  LogFile file = Quiet();
  file.Configure(path_, 100);
  ASSERT_TRUE(file.Append(Line('a', 40)));
  ASSERT_TRUE(file.Append(Line('b', 40)));
  // A reader that shares the file as a viewer of logs does.
  const HANDLE reader =
      CreateFileW(At().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The reader also shares deletion, which is what lets Windows rename a file that is still open.
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // 80 bytes and 40 more pass the limit of 100, so the rotation happens here, while the reader's
  // handle is still open. Closing it earlier would leave the test without its point.
  ASSERT_TRUE(file.Append(Line('c', 40)));
  CloseHandle(reader);
  EXPECT_EQ(Slurp(At(".1")), Line('a', 40) + Line('b', 40));
  EXPECT_EQ(Slurp(At()), Line('c', 40));
  EXPECT_EQ(complaints_, "");
}

TEST_F(LogFileTest, TwoWritersOfOneFileRotateItOnceAndLoseNothing) {
  LogFile first = Quiet();
  LogFile second = Quiet();
  first.Configure(path_, 100);
  second.Configure(path_, 100);
  std::string lines[6];
  for (std::size_t i = 0; i < 6; ++i) lines[i] = Line(static_cast<char>('a' + i), 30);
  ASSERT_TRUE(first.Append(lines[0]));
  ASSERT_TRUE(second.Append(lines[1]));
  ASSERT_TRUE(first.Append(lines[2]));
  // The first writer's handle now belongs to the renamed file. A second rotation by it would
  // replace the ".1" and lose the first three lines.
  ASSERT_TRUE(second.Append(lines[3]));  // 120 bytes: the second writer rotates
  ASSERT_TRUE(first.Append(lines[4]));   // the first finds the new file and only reopens
  ASSERT_TRUE(second.Append(lines[5]));
  EXPECT_EQ(Slurp(At(".1")), lines[0] + lines[1] + lines[2]);
  EXPECT_EQ(Slurp(At()), lines[3] + lines[4] + lines[5]);
}

TEST_F(LogFileTest, MovedFileIsFollowedAndAMissingLineEndIsOwed) {
  LogFile file = Quiet(std::chrono::milliseconds(0));
  std::ofstream(At(), std::ios::binary) << "fremd ohne Zeilenende";  // the temporary closes it here
  file.Configure(path_, 0);
  ASSERT_TRUE(file.Append("eins\r\n"));
  // The existing text had no line end, so a CR LF is put before the first line. The new file made
  // after the move starts without one.
  EXPECT_EQ(Slurp(At()), "fremd ohne Zeilenende\r\neins\r\n");
  fs::rename(At(), dir_ / "alt.log");
  ASSERT_TRUE(file.Append("zwei\r\n"));
  EXPECT_EQ(Slurp(At()), "zwei\r\n");
}

TEST_F(LogFileTest, FoldersAndDevicesAreLeftAloneAndSaidOnce) {
  // Windows knows NUL and CONOUT$ as devices whatever the current folder is, and both would accept
  // the bytes, so a failing write cannot be what refuses them.
  for (const std::string& path : {Utf8FromPath(dir_), std::string("NUL"), std::string("CONOUT$")}) {
    LogFile file = Quiet();
    // The text is shared by all three paths, so it is emptied for each to count one complaint
    // apiece.
    complaints_.clear();
    file.Configure(path, 100);
    EXPECT_FALSE(file.Append(Line('a', 40))) << path;
    EXPECT_FALSE(file.Append(Line('b', 40))) << path;
    EXPECT_FALSE(file.Trouble().empty()) << path;
    EXPECT_EQ(std::count(complaints_.begin(), complaints_.end(), '\n'), 1) << path;
  }
}

}  // namespace
}  // namespace qm
