#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "base/private_folder.h"
#include "base/utf8_path.h"
#include "quota/desktop_place.h"

namespace qm {
namespace {

struct TextCase {
  const char* name;
  std::string text;
  std::optional<DesktopPlace> place;
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class DesktopPlaceText : public ::testing::TestWithParam<TextCase> {};

TEST_P(DesktopPlaceText, ParsesTwoNumbersOrNothing) {
  const TextCase& c = GetParam();
  EXPECT_EQ(ParseDesktopPlace(c.text), c.place);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DesktopPlaceText,
    ::testing::Values(
        TextCase{"AsWritten", "1718 40\n", DesktopPlace{1718, 40}},
        TextCase{"CrLfAndBlanks", "  -1280   -200  \r\n", DesktopPlace{-1280, -200}},
        TextCase{"WithoutLineEnd", "0 0", DesktopPlace{0, 0}},
        TextCase{"TheWidestNumbers", "-2147483648 2147483647\n", DesktopPlace{INT32_MIN, INT32_MAX}},
        TextCase{"Empty", "", std::nullopt}, TextCase{"OneNumber", "100\n", std::nullopt},
        TextCase{"ThreeNumbers", "1 2 3\n", std::nullopt},
        TextCase{"TooLarge", "2147483648 0\n", std::nullopt},
        TextCase{"NoBlankBetween", "1,2\n", std::nullopt}, TextCase{"PlusSign", "+1 2\n", std::nullopt},
        TextCase{"TwoLines", "1 2\n3 4\n", std::nullopt}, TextCase{"Words", "links oben\n", std::nullopt},
        TextCase{"NulByte", std::string("1 2\0", 4), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A user's profile folder on Windows, where drive paths are absolute; elsewhere it is none.
const UserFolders kWindowsUser{"C:\\Users\\J\xC3\xBCrgen", "C:\\Users\\J\xC3\xBCrgen\\AppData\\Local"};
#ifdef _WIN32
const std::string kWindowsUserPlace = "C:\\Users\\J\xC3\xBCrgen\\AppData\\Local\\quotamelder\\desktop-place";
#else
const std::string kWindowsUserPlace;
#endif

// The same file, whichever separators name it.
::testing::AssertionResult SameFile(const std::string& got, const std::string& expected) {
  if (PathFromUtf8(got) == PathFromUtf8(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " is not " << expected;
}

TEST(DesktopPlaceFile, InTheStateFolderOfTheLog) {
  EXPECT_TRUE(SameFile(DesktopPlaceFile({"/home/jm", "/run/state"}), "/run/state/quotamelder/desktop-place"));
  EXPECT_TRUE(
      SameFile(DesktopPlaceFile({"/home/jm", ""}), "/home/jm/.local/state/quotamelder/desktop-place"));
  EXPECT_TRUE(SameFile(DesktopPlaceFile({"/home/jm/", "relativ"}),
                       "/home/jm/.local/state/quotamelder/desktop-place"));
  EXPECT_EQ(DesktopPlaceFile({"relativ", ""}), "");
  EXPECT_EQ(DesktopPlaceFile({"", ""}), "");
  // Named with the system's own separators, as the log line that names it shows it.
  EXPECT_EQ(DesktopPlaceFile(kWindowsUser), kWindowsUserPlace);
}

class DesktopPlaceStore : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("qm_desktop_place_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(DesktopPlaceStore, WrittenPlaceIsReadBackAndReplacedWhole) {
  // Below a folder with an umlaut, as a profile folder "Jürgen" is.
  const std::string folder = Utf8FromPath(dir_) + "/J\xC3\xBCrgen/quotamelder";
  const std::string path = folder + "/desktop-place";
  EXPECT_EQ(ReadDesktopPlace(path), std::nullopt);
  ASSERT_TRUE(WriteDesktopPlace(path, {1718, 40}));
  EXPECT_EQ(ReadDesktopPlace(path), (DesktopPlace{1718, 40}));
  ASSERT_TRUE(WriteDesktopPlace(path, {-5, 7}));
  EXPECT_EQ(ReadDesktopPlace(path), (DesktopPlace{-5, 7}));
  EXPECT_TRUE(std::filesystem::is_regular_file(PathFromUtf8(path)));
  EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(path + ".new")));
  // The user's own, as the system makes a folder private: mode 0700, or the profile's access list.
  EXPECT_EQ(PrivateFolderProblem(folder), "");
}

TEST_F(DesktopPlaceStore, WhatIsNoPlaceOfOursIsIgnoredAndAFailedWriteKeepsTheOld) {
  std::filesystem::create_directories(dir_);
  const std::string big = (dir_ / "big").string();
  std::ofstream(big) << "1 2" << std::string(100, ' ') << "\n";
  EXPECT_EQ(ReadDesktopPlace(big), std::nullopt);
  EXPECT_EQ(ReadDesktopPlace(dir_.string()), std::nullopt);  // a folder
  EXPECT_EQ(ReadDesktopPlace(""), std::nullopt);

  // A file where the folder should be: nothing is written.
  const std::string blocked = (dir_ / "big" / "desktop-place").string();
  EXPECT_FALSE(WriteDesktopPlace(blocked, {1, 2}));
  EXPECT_FALSE(WriteDesktopPlace("", {1, 2}));
  // A folder where the file should be: the rename fails, nothing is left behind.
  const std::filesystem::path occupied = dir_ / "occupied";
  std::filesystem::create_directories(occupied / "inner");
  EXPECT_FALSE(WriteDesktopPlace(occupied.string(), {1, 2}));
  EXPECT_FALSE(std::filesystem::exists(occupied.string() + ".new"));
  EXPECT_TRUE(std::filesystem::is_directory(occupied / "inner"));
}

}  // namespace
}  // namespace qm
