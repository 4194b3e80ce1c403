/*
 * Checks that strftime-style patterns turn into the expected text, and that pictures in the
 * Windows style do so once PatternFromWindowsPicture has rewritten them as patterns. Both tables
 * go through FormatDateTime with the same fixed date and vary just the hour, so their texts can be
 * compared with each other. The last test reads the settings of the machine it runs on and
 * therefore asks for usable values, not for particular ones.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "base/regional.h"

namespace qm {
namespace {

// 5 January 2026, hh:07:09.
std::tm FifthOfJanuary(int hour) {
  // The fields not set below stay zero, tm_wday and tm_yday among them, so a new case cannot rely
  // on the weekday or the day of the year.
  std::tm t{};
  // tm counts years from 1900 and months from 0: 2026 is stored as 126, January as 0.
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = hour;
  t.tm_min = 7;
  t.tm_sec = 9;
  return t;
}

struct FormatCase {
  const char* name;
  const char* pattern;
  // On the 24-hour clock; 0 and 13 show whether a 12-hour field turns them into 12 AM and 01 PM.
  int hour;
  const char* expected;
};

class FormatDateTimeTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatDateTimeTest, FormatsLikeTheLocalePattern) {
  EXPECT_EQ(FormatDateTime(GetParam().pattern, FifthOfJanuary(GetParam().hour)), GetParam().expected);
}

// The modifiers E and O are skipped, so "%Ey" reads as "%y". An unknown field stays as written
// while "%%" gives one sign, which turns "%Q%%" into "%Q%".
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatDateTimeTest,
    ::testing::Values(FormatCase{"GermanDate", "%d.%m.%Y", 8, "05.01.2026"},
                      FormatCase{"GermanTime", "%T", 8, "08:07:09"},
                      FormatCase{"EnglishDate", "%m/%d/%Y", 8, "01/05/2026"},
                      FormatCase{"CDate", "%m/%d/%y", 8, "01/05/26"},
                      FormatCase{"TwelveHourMorning", "%r", 0, "12:07:09 AM"},
                      FormatCase{"TwelveHourAfternoon", "%I:%M:%S %p", 13, "01:07:09 PM"},
                      FormatCase{"SpacePaddedDay", "%e", 8, " 5"},
                      FormatCase{"UnpaddedFields", "%-d.%-m. %-H:%-M:%-S %-I", 8, "5.1. 8:7:9 8"},
                      FormatCase{"ModifiersIgnored", "%Ey %OH", 8, "26 08"},
                      FormatCase{"UnknownFieldKept", "%Q%%", 8, "%Q%"},
                      FormatCase{"TrailingPercent", "x%", 8, "x%"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PictureCase {
  const char* name;
  const char* picture;
  int hour;
  const char* expected;
};

class WindowsPictureTest : public ::testing::TestWithParam<PictureCase> {};

// The Windows locale's pictures, as the region settings write them, give the same text.
TEST_P(WindowsPictureTest, FormatsLikeWindows) {
  EXPECT_EQ(FormatDateTime(PatternFromWindowsPicture(GetParam().picture), FifthOfJanuary(GetParam().hour)),
            GetParam().expected);
}

// A quoted percent sign must reach FormatDateTime as text and not start a field: '%'mm gives
// "%07". A doubled quote outside quoted text gives one apostrophe, and gg gives nothing but leaves
// the blank before it.
INSTANTIATE_TEST_SUITE_P(
    Pictures, WindowsPictureTest,
    ::testing::Values(PictureCase{"GermanShortDate", "dd.MM.yyyy", 8, "05.01.2026"},
                      PictureCase{"GermanLongTimeWithoutLeadingZero", "H:mm:ss", 8, "8:07:09"},
                      PictureCase{"GermanLongTime", "HH:mm:ss", 8, "08:07:09"},
                      PictureCase{"UsShortDate", "M/d/yyyy", 8, "1/5/2026"},
                      PictureCase{"UsLongTime", "h:mm:ss tt", 13, "1:07:09 PM"},
                      PictureCase{"TwoDigitYearAndTwelveHourZero", "dd/MM/yy hh", 0, "05/01/26 12"},
                      PictureCase{"QuotedTextAndPercent", "HH 'Uhr' '%'mm''", 8, "08 Uhr %07'"},
                      PictureCase{"NamesBecomeNumbersEraLeftOut", "dddd d. MMMM yyyy gg", 8,
                                  "05 5. 01 2026 "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadRegionalSettings, GivesUsableFormsWhateverTheEnvironment) {
  const RegionalSettings regional = ReadRegionalSettings();
  EXPECT_NE(regional.DecimalSeparator, '\0');
  EXPECT_FALSE(regional.ShortDateFormat.empty());
  EXPECT_FALSE(regional.LongTimeFormat.empty());
}

}  // namespace
}  // namespace qm
