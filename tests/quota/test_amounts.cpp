/*
 * Checks the way between amounts as text and amounts as 32-bit counts of hundredths, under German
 * and English settings. ToHundredths falls back to a default when a text is no number or does not
 * fit, ReadHundredths gives nullopt in that case, and QuotaToText writes the value back with two
 * decimals. The tables pin down rounding, grouping marks, exponents and the limits of the range.
 * The last test joins both directions: what QuotaToText writes must be read back as the same
 * value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "base/regional.h"
#include "quota/amounts.h"

namespace qm {
namespace {

// As amounts the bounds are 21474836,47 and -21474836,48; the cases one hundredth beyond them must
// give the default.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

RegionalSettings Regional(char form) {
  // Any letter other than 'E' gives the German settings.
  return form == 'E' ? RegionalSettings::English() : RegionalSettings::German();
}

struct HundredthsCase {
  const char* name;
  char regional;  // 'G' German, 'E' English
  // Exponents are part of the accepted form: a 1 with 300 zeros and "e-300" is 1 and gives 100. An
  // exponent too long for any integer type must not spoil the result either:
  // "0e999999999999999999999" is 0, and the same size with a minus rounds to 0.
  std::string text;
  // In whole units, unlike expected: 2.0 gives 200. A default other than 0 shows which way a
  // result came about: "1e" with 3 gives 300, so the text was refused and not read as 1.
  double defaultNumber;
  std::int32_t expected;
  friend void PrintTo(const HundredthsCase& c, std::ostream* os) { *os << c.name; }
};

// The range is checked after rounding. "21474836,475" is a tie that goes to the even 2147483648,
// one too many, so the default is used; "21474836,465" goes to the even 2147483646 and fits.
class ToHundredthsTest : public ::testing::TestWithParam<HundredthsCase> {};

TEST_P(ToHundredthsTest, ConvertsOrFallsBackToTheDefault) {
  const HundredthsCase& c = GetParam();
  // Exact ties go to the even hundredth, and the decimal digits decide what a tie is. A detour
  // through double would fail here: the double nearest to 2.675 lies just below it and would give
  // 267 instead of 268, the one nearest to 2.665 just above it and would give 267 instead of 266.
  EXPECT_EQ(ToHundredths(c.text, c.defaultNumber, Regional(c.regional)), c.expected) << '"' << c.text << '"';
}

// Grouping counts if one to three digits are followed by groups of exactly three with the same
// mark, then by the other mark and at least one digit: "1.234,56" gives 123456 under both
// settings. Without decimals a single mark is the decimal mark, so "1.234" is 1,234 and gives 123.
// In "1.234.567" one point is taken as the decimal mark and the other is left over, so the text is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Amounts, ToHundredthsTest,
    ::testing::Values(
        HundredthsCase{"GermanComma", 'G', "12,34", 0, 1234},
        HundredthsCase{"GermanPointIsNormalised", 'G', "12.34", 0, 1234},
        HundredthsCase{"WholeNumber", 'G', "7", 0, 700},
        HundredthsCase{"NegativeAmount", 'G', "-3,50", 0, -350},
        HundredthsCase{"PlusSign", 'G', "+1,5", 0, 150}, HundredthsCase{"NegativeZero", 'G', "-0,00", 5, 0},
        HundredthsCase{"SeparatorAtTheEnd", 'G', "5,", 0, 500},
        HundredthsCase{"SeparatorAtTheStart", 'G', ",5", 0, 50},
        HundredthsCase{"ExactHalfRoundsDownToEven", 'G', "0,125", 0, 12},
        HundredthsCase{"ExactHalfRoundsUpToEven", 'G', "0,375", 0, 38},
        HundredthsCase{"NegativeHalfToEven", 'G', "-0,125", 0, -12},
        HundredthsCase{"JustAboveHalfRoundsUp", 'G', "0,1251", 0, 13},
        HundredthsCase{"JustBelowHalfRoundsDown", 'G', "0,1249", 0, 12},
        HundredthsCase{"TinyTailBeyondNineteenDigitsBreaksTheTie", 'G', "0,12500000000000000000000001", 0,
                       13},
        HundredthsCase{"ManyLeadingZeros", 'G', "0000000000000000000000000012,34", 0, 1234},
        HundredthsCase{"ManyTrailingZeros", 'G', "12,340000000000000000000000000", 0, 1234},
        HundredthsCase{"Exponent", 'G', "1,5e2", 0, 15000},
        HundredthsCase{"UpperCaseExponent", 'G', "2E1", 0, 2000},
        HundredthsCase{"SignedExponent", 'G', "1e+2", 0, 10000},
        HundredthsCase{"NegativeExponentGivesExactHalf", 'G', "125e-3", 0, 12},
        HundredthsCase{"LongMantissaCancelledByExponent", 'G', "1" + std::string(300, '0') + "e-300", 0, 100},
        HundredthsCase{"HugeExponentOfZero", 'G', "0e999999999999999999999", 3, 0},
        HundredthsCase{"HugeNegativeExponentRoundsToZero", 'G', "5e-999999999999999999999", 3, 0},
        HundredthsCase{"ExponentWithoutDigits", 'G', "1e", 3, 300},
        HundredthsCase{"ExponentSignWithoutDigits", 'G', "1e-", 3, 300},
        HundredthsCase{"GroupedThousands", 'G', "1.234,56", 0, 123456},
        HundredthsCase{"GroupedMillions", 'G', "-1.234.567,8", 0, -123456780},
        HundredthsCase{"EnglishGroupingUnderGermanSettings", 'G', "1,234.56", 0, 123456},
        HundredthsCase{"GroupOfTwoDigitsIsNoGroup", 'G', "12.34,5", 0, 0},
        HundredthsCase{"GroupOfFourDigitsIsNoGroup", 'G', "1.2345,6", 0, 0},
        HundredthsCase{"MoreThanThreeLeadingDigitsIsNoGroup", 'G', "1234.567,8", 0, 0},
        HundredthsCase{"GroupWithoutDecimalsIsADecimalPoint", 'G', "1.234", 0, 123},
        HundredthsCase{"GroupedWithoutDigitsAfterTheMark", 'G', "1.234,", 0, 0},
        HundredthsCase{"MixedGroupMarks", 'G', "1.234,567.8", 0, 0},
        HundredthsCase{"StrayPointLeftByNormalising", 'G', "1.234.567", 0, 0},
        HundredthsCase{"TwoDecimalSeparators", 'G', "1,2,3", 0, 0},
        HundredthsCase{"BlankInside", 'G', "1 234", 0, 0},
        HundredthsCase{"LeadingBlankIsNotTrimmedHere", 'G', " 5", 0, 0},
        HundredthsCase{"CurrencySign", 'G', "12,34 €", 0, 0}, HundredthsCase{"Word", 'G', "viele", 0, 0},
        HundredthsCase{"EmptyText", 'G', "", 0, 0}, HundredthsCase{"SignOnly", 'G', "-", 0, 0},
        HundredthsCase{"SeparatorOnly", 'G', ",", 0, 0},
        HundredthsCase{"DefaultIsInUnits", 'G', "x", 2.0, 200},
        HundredthsCase{"NegativeDefault", 'G', "x", -1.5, -150},
        HundredthsCase{"Infinity", 'G', "inf", 1, 100},
        HundredthsCase{"InfinityWord", 'G', "Infinity", 1, 100},
        HundredthsCase{"NotANumber", 'G', "nan", 1, 100},
        HundredthsCase{"BeyondDoubleRange", 'G', "1e400", 1, 100},
        HundredthsCase{"LargestBalance", 'G', "21474836,47", 0, kMax},
        HundredthsCase{"SmallestBalance", 'G', "-21474836,48", 0, kMin},
        HundredthsCase{"OneHundredthTooMuch", 'G', "21474836,48", 1, 100},
        HundredthsCase{"OneHundredthTooLittle", 'G', "-21474836,49", 1, 100},
        HundredthsCase{"RoundingUpOverflows", 'G', "21474836,475", 1, 100},
        HundredthsCase{"RoundingDownStillFits", 'G', "21474836,465", 1, 2147483646},
        HundredthsCase{"ExponentOverflows", 'G', "3e7", 1, 100},
        HundredthsCase{"EnglishPoint", 'E', "12.34", 0, 1234},
        HundredthsCase{"EnglishCommaIsNormalised", 'E', "12,34", 0, 1234},
        HundredthsCase{"EnglishGroupedThousands", 'E', "1,234.56", 0, 123456},
        HundredthsCase{"GermanGroupingUnderEnglishSettings", 'E', "1.234,56", 0, 123456},
        HundredthsCase{"EnglishGroupWithoutDecimals", 'E', "1,234", 0, 123},
        HundredthsCase{"EnglishHalfToEven", 'E', "2.665", 0, 266},
        HundredthsCase{"EnglishHalfToEvenUp", 'E', "2.675", 0, 268},
        HundredthsCase{"EnglishTwoPoints", 'E', "1.2.3", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Tells a real zero from a text that cannot be read, which ToHundredths with a default of 0 does
// not.
TEST(ReadHundredths, SaysWhenTheTextIsNoNumber) {
  const RegionalSettings german = RegionalSettings::German();
  EXPECT_EQ(ReadHundredths("1.234,56", german), 123456);
  EXPECT_EQ(ReadHundredths("0,00", german), 0);
  // A word, an empty text, a stray mark, a number beyond double and one hundredth above the
  // largest value all end the same way.
  for (const char* text : {"viele", "", "1.234.567", "1e400", "21474836,48"}) {
    EXPECT_EQ(ReadHundredths(text, german), std::nullopt) << '"' << text << '"';
  }
}

struct TextCase {
  const char* name;
  char regional;
  // In hundredths: 1234 is written as 12,34.
  std::int32_t value;
  const char* expected;
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class QuotaToTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(QuotaToTextTest, WritesTwoDecimalsWithTheRegionalSeparator) {
  const TextCase& c = GetParam();
  EXPECT_EQ(QuotaToText(c.value, Regional(c.regional)), c.expected);
}

// Between -1 and -99 the units are 0 and carry no sign, so the minus has to come from the value
// itself: -5 gives "-0,05". The smallest value has no positive counterpart in 32 bits, so its
// digits cannot be had by negating it in that type.
INSTANTIATE_TEST_SUITE_P(Amounts, QuotaToTextTest,
                         ::testing::Values(TextCase{"Balance", 'G', 1234, "12,34"},
                                           TextCase{"OnlyHundredths", 'G', 5, "0,05"},
                                           TextCase{"NegativeHundredths", 'G', -5, "-0,05"},
                                           TextCase{"NegativeUnits", 'G', -250, "-2,50"},
                                           TextCase{"Zero", 'G', 0, "0,00"},
                                           TextCase{"NoGrouping", 'G', 100000000, "1000000,00"},
                                           TextCase{"NoInformationValue", 'G', -1000, "-10,00"},
                                           TextCase{"Largest", 'G', kMax, "21474836,47"},
                                           TextCase{"Smallest", 'G', kMin, "-21474836,48"},
                                           TextCase{"EnglishBalance", 'E', 1234, "12.34"},
                                           TextCase{"EnglishNegative", 'E', -1, "-0.01"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AmountsRoundTrip, TextOfAValueReadsBackAsTheValue) {
  for (const char form : {'G', 'E'}) {
    const RegionalSettings regional = Regional(form);
    // The values sit at the places where the text changes form: both bounds, the change of sign,
    // and 99 to 101, where the units begin.
    for (const std::int32_t value :
         {kMin, kMin + 1, -100000, -1001, -1000, -999, -1, 0, 1, 99, 100, 101, 123456, kMax - 1, kMax}) {
      // The default of 7 would give 700, which is not in the list, so a text that failed to be
      // read cannot pass as a match.
      EXPECT_EQ(ToHundredths(QuotaToText(value, regional), 7, regional), value) << form << ' ' << value;
    }
  }
}

}  // namespace
}  // namespace qm
