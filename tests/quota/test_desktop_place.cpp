#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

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

TEST(DesktopPlaceFile, InTheStateFolderAsTheXdgRulesSay) {
  EXPECT_EQ(DesktopPlaceFile("/run/state", "/home/jm"), "/run/state/quotamelder/desktop-place");
  EXPECT_EQ(DesktopPlaceFile("", "/home/jm"), "/home/jm/.local/state/quotamelder/desktop-place");
  EXPECT_EQ(DesktopPlaceFile("relativ", "/home/jm/"), "/home/jm/.local/state/quotamelder/desktop-place");
  EXPECT_EQ(DesktopPlaceFile("", "relativ"), "");
  EXPECT_EQ(DesktopPlaceFile("", ""), "");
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
  const std::string path = (dir_ / "state" / "quotamelder" / "desktop-place").string();
  EXPECT_EQ(ReadDesktopPlace(path), std::nullopt);
  ASSERT_TRUE(WriteDesktopPlace(path, {1718, 40}));
  EXPECT_EQ(ReadDesktopPlace(path), (DesktopPlace{1718, 40}));
  ASSERT_TRUE(WriteDesktopPlace(path, {-5, 7}));
  EXPECT_EQ(ReadDesktopPlace(path), (DesktopPlace{-5, 7}));
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
  const auto perms = std::filesystem::status(std::filesystem::path(path).parent_path()).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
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
