/*
 * Checks that ReadTextLines gives a file's lines joined with CR LF, reports what is no regular
 * file as missing, and agrees with FileExists on that. Each test works in a folder named after it,
 * made afresh in SetUp and removed in TearDown. Paths are handed over as text, which the test with
 * umlauts requires to be read as UTF-8.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>

#include "base/text_file.h"
#include "base/utf8_path.h"

namespace qm {
namespace {

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("qm_text_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The folder's name is the same in each run, so files left by an aborted run are cleared
    // first.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& content) {
    const auto path = dir_ / "f.txt";
    // Binary mode keeps the line ends as given; in text mode Windows would write "\n" as "\r\n".
    // The temporary stream is closed at the end of the statement, so the content is on file before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  std::filesystem::path dir_;
};

TEST_F(TextFileTest, JoinsLinesWithCrLfWhateverTheirEnds) {
  // A lone "\r" ends a line as well, and the last line gets an end even if the file gives it none.
  const TextFile file = ReadTextLines(Write("a\nb\r\nc\rd"));
  EXPECT_EQ(file.status, TextFileStatus::Ok);
  EXPECT_EQ(file.text, "a\r\nb\r\nc\r\nd\r\n");
  EXPECT_EQ(ReadTextLines(Write("x\r\n")).text, "x\r\n");
  EXPECT_EQ(ReadTextLines(Write("\n\n")).text, "\r\n\r\n");
  EXPECT_EQ(ReadTextLines(Write("")).text, "");
}

TEST_F(TextFileTest, WhatIsNoRegularFileIsMissing) {
  for (const std::string& path : {(dir_ / "nope").string(), std::string(), dir_.string()}) {
    EXPECT_EQ(ReadTextLines(path).status, TextFileStatus::Missing) << path;
    EXPECT_FALSE(FileExists(path)) << path;
  }
}

// FIFOs are POSIX's.
#ifndef _WIN32
TEST_F(TextFileTest, FifoIsMissingAndNeverOpened) {
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The pipe has no writer: opening it would block the test here.
  EXPECT_EQ(ReadTextLines(fifo).status, TextFileStatus::Missing);
  EXPECT_FALSE(FileExists(fifo));
}
#endif

TEST_F(TextFileTest, PathIsUtf8WhateverTheSystemsCodePage) {
  const std::string folder = Utf8FromPath(dir_) + "/Prüfung";
  std::filesystem::create_directories(PathFromUtf8(folder));
  std::ofstream(PathFromUtf8(folder + "/Jürgen.txt"), std::ios::binary) << "Grüße\n";
  const TextFile file = ReadTextLines(folder + "/Jürgen.txt");
  EXPECT_EQ(file.status, TextFileStatus::Ok);
  EXPECT_EQ(file.text, "Grüße\r\n");
  EXPECT_TRUE(FileExists(folder + "/Jürgen.txt"));
  // If a lossy conversion turned ü into u on writing and reading alike, the checks above would
  // still pass, but this name would then be found.
  EXPECT_FALSE(FileExists(folder + "/Jurgen.txt"));
}

TEST_F(TextFileTest, ReadsAtMostTheLimit) {
  // The limit counts bytes read, not bytes returned: 1000 of the 5000 are kept, and the added line
  // end makes the result 1002 long.
  const TextFile file = ReadTextLines(Write(std::string(5000, 'x')), 1000);
  EXPECT_EQ(file.text, std::string(1000, 'x') + "\r\n");
}

}  // namespace
}  // namespace qm
