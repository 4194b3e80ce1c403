/*
 * Checks the ini reader in two layers: the conversion of text to a 32-bit integer, and the lookup
 * of values by section and key. Both use tables in which each row becomes a test of its own. The
 * two tests at the end check the reading functions that join lookup, default and conversion.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "app/ini_file.h"
#include "app/int_conversion.h"

namespace qm {
namespace {

using namespace std::string_literals;

// --- integer conversion ---

struct IntCase {
  // Also becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  const char* name;
  std::string text;
  std::int32_t expected;
};

// Found by GoogleTest through the argument's type; failures then show the row's name instead of
// raw bytes.
void PrintTo(const IntCase& c, std::ostream* os) { *os << c.name; }

// Must differ from every number a valid row expects, or a rejected text could not be told from a
// converted one.
constexpr std::int32_t kDef = 4711;

class IntConversion : public testing::TestWithParam<IntCase> {};

// The text is added to the message because the row's name alone does not show blanks or signs.
TEST_P(IntConversion, GivesValueOrDefault) {
  EXPECT_EQ(StrToIntDef(GetParam().text, kDef), GetParam().expected) << "text: " << GetParam().text;
}

// Decimal texts must fit the signed range, so 2147483648 gives the default. Prefixed texts may
// fill all 32 bits and are taken as a pattern: $FFFFFFFF is -1. One bit more is refused, as in
// &40000000000, which is 4 * 8^10 = 2^32. Leading zeros do not count towards the limit. Blanks are
// accepted before the number but not after it. The literal in the last row is split so that \0 and
// the 2 are not read as one octal escape.
INSTANTIATE_TEST_SUITE_P(
    Table, IntConversion,
    testing::Values(
        IntCase{"Zero", "0", 0}, IntCase{"Decimal", "123", 123},
        IntCase{"LeadingZerosStayDecimal", "0010", 10}, IntCase{"LeadingBlanksAndTabs", " \t 42", 42},
        IntCase{"PlusSign", "+7", 7}, IntCase{"MinusSign", "-7", -7}, IntCase{"DollarHex", "$1C", 28},
        IntCase{"HexLowerCase", "$ff", 255}, IntCase{"LowerX", "x1f", 31}, IntCase{"UpperX", "X1F", 31},
        IntCase{"ZeroXLower", "0x10", 16}, IntCase{"ZeroXUpper", "0X10", 16}, IntCase{"Binary", "%101", 5},
        IntCase{"Octal", "&17", 15}, IntCase{"SignBeforeHexNegates", "-$10", -16},
        IntCase{"SignBeforeBinary", "+%11", 3}, IntCase{"Int32Max", "2147483647", 2147483647},
        IntCase{"Int32Min", "-2147483648", -2147483647 - 1}, IntCase{"DecimalAboveInt32", "2147483648", kDef},
        IntCase{"DecimalBelowInt32", "-2147483649", kDef},
        IntCase{"HugeDecimal", "99999999999999999999999", kDef},
        IntCase{"HexFillsAllBitsAsPattern", "$FFFFFFFF", -1},
        IntCase{"DesktopColourPattern", "$80000001", static_cast<std::int32_t>(0x80000001u)},
        IntCase{"HexBeyond32Bits", "$100000000", kDef},
        IntCase{"BinaryBeyond32Bits", "%1" + std::string(32, '0'), kDef},
        IntCase{"OctalBeyond32Bits", "&40000000000", kDef},
        IntCase{"ManyLeadingZerosInHex", "$" + std::string(40, '0') + "1", 1}, IntCase{"Empty", "", kDef},
        IntCase{"OnlyBlanks", "   ", kDef}, IntCase{"TrailingGarbage", "12abc", kDef},
        IntCase{"TrailingBlank", "12 ", kDef}, IntCase{"Word", "abc", kDef}, IntCase{"Yes", "yes", kDef},
        IntCase{"DollarAlone", "$", kDef}, IntCase{"ZeroXAlone", "0x", kDef}, IntCase{"SignAlone", "-", kDef},
        IntCase{"TwoSigns", "+-1", kDef}, IntCase{"BlankAfterSign", "- 1", kDef},
        IntCase{"SignAfterPrefix", "$-1", kDef}, IntCase{"DoublePrefix", "0x$1", kDef},
        IntCase{"DecimalFraction", "1.5", kDef}, IntCase{"Exponent", "1e3", kDef},
        IntCase{"NoBinaryDigit", "%102", kDef}, IntCase{"NoOctalDigit", "&8", kDef},
        IntCase{"NoHexDigit", "$G", kDef},
        IntCase{"EmbeddedNul",
                "1\0"s
                "2",
                kDef}),
    [](const testing::TestParamInfo<IntCase>& info) { return std::string(info.param.name); });

// --- ini reader ---

struct IniCase {
  const char* name;
  // A std::string, so that a row can hold zero bytes.
  std::string text;
  const char* section;
  const char* key;
  // No value means the key must not be found; an empty string means it is found with nothing
  // behind the equals sign.
  std::optional<std::string> expected;
};

void PrintTo(const IniCase& c, std::ostream* os) { *os << c.name; }

class IniLookup : public testing::TestWithParam<IniCase> {};

// Presence is compared first and ends the test on a mismatch, so the expected value is read only
// when there is one.
TEST_P(IniLookup, FindsValue) {
  const IniFile ini(GetParam().text);
  const auto value = ini.Value(GetParam().section, GetParam().key);
  ASSERT_EQ(value.has_value(), GetParam().expected.has_value());
  if (value) {
    EXPECT_EQ(std::string(*value), *GetParam().expected);
  }
}

// Quotes are dropped only as a matching pair around the whole value, and blanks inside them stay.
// For repeated names the first value wins, but a reopened section still adds new keys: [p] gives
// j=3 while k stays 1. An unclosed header does not end the current section, so j=2 after "[Q"
// still belongs to [P]. The s suffix on the last row keeps the bytes after its zero byte.
INSTANTIATE_TEST_SUITE_P(
    Table, IniLookup,
    testing::Values(IniCase{"PlainValue", "[Programm]\nPort=7654\n", "Programm", "Port", "7654"},
                    IniCase{"SectionAndKeyInOtherCase", "[programm]\r\nPORT=1\r\n", "Programm", "Port", "1"},
                    IniCase{"LookupInOtherCase", "[Programm]\nPort=1\n", "PROGRAMM", "port", "1"},
                    IniCase{"BlanksAroundNamesAndValue", "  [ Programm ]  \n \t Balance Datei \t=  a b  \n",
                            "Programm", "Balance Datei", "a b"},
                    IniCase{"DoubleQuotesDropped", "[P]\nk=\"C:\\a b\\x.log\"\n", "P", "k", "C:\\a b\\x.log"},
                    IniCase{"SingleQuotesDropped", "[P]\nk= 'a b' \n", "P", "k", "a b"},
                    IniCase{"BlanksInsideQuotesKept", "[P]\nk=\" a \"\n", "P", "k", " a "},
                    IniCase{"UnmatchedQuotesKept", "[P]\nk=\"abc'\n", "P", "k", "\"abc'"},
                    IniCase{"OpeningQuoteOnlyKept", "[P]\nk=\"abc\n", "P", "k", "\"abc"},
                    IniCase{"LoneQuoteKept", "[P]\nk=\"\n", "P", "k", "\""},
                    IniCase{"InnerQuotesKept", "[P]\nk=a\"b\"\n", "P", "k", "a\"b\""},
                    IniCase{"EmptyQuotesGiveEmpty", "[P]\nk=''\n", "P", "k", ""},
                    IniCase{"EmptyValuePresent", "[P]\nk=\n", "P", "k", ""},
                    IniCase{"EqualsInValueKept", "[P]\nk=a=b\n", "P", "k", "a=b"},
                    IniCase{"CommentLineIgnored", "[P]\n;k=1\n", "P", "k", std::nullopt},
                    IniCase{"IndentedCommentIgnored", "[P]\n  ;k=1\nk=2\n", "P", "k", "2"},
                    IniCase{"HashIsNoComment", "[P]\n#k=1\n", "P", "#k", "1"},
                    IniCase{"SemicolonInValueKept", "[P]\nk=1 ; note\n", "P", "k", "1 ; note"},
                    IniCase{"LineWithoutEqualsIgnored", "[P]\nk\nj=2\n", "P", "k", std::nullopt},
                    IniCase{"LineWithoutEqualsDoesNotStopReading", "[P]\nk\nj=2\n", "P", "j", "2"},
                    IniCase{"EmptyKeyIgnored", "[P]\n=v\n", "P", "", std::nullopt},
                    IniCase{"DuplicateKeyFirstWins", "[P]\nk=1\nK=2\n", "P", "k", "1"},
                    IniCase{"RepeatedSectionFirstWins", "[P]\nk=1\n[Q]\n[p]\nk=2\nj=3\n", "P", "k", "1"},
                    IniCase{"RepeatedSectionKeysCount", "[P]\nk=1\n[Q]\n[p]\nk=2\nj=3\n", "P", "j", "3"},
                    IniCase{"KeyBeforeAnySectionIgnored", "k=1\n[P]\n", "P", "k", std::nullopt},
                    IniCase{"KeyOfOtherSection", "[A]\nk=1\n[B]\n", "B", "k", std::nullopt},
                    IniCase{"MissingSection", "[A]\nk=1\n", "P", "k", std::nullopt},
                    IniCase{"CrOnlyLineEnds", "[P]\rk=1\rj=2\r", "P", "j", "2"},
                    IniCase{"MixedLineEnds", "[P]\r\nk=1\n\rj=2", "P", "j", "2"},
                    IniCase{"LastLineWithoutEnd", "[P]\nk=1", "P", "k", "1"},
                    IniCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF[P]\nk=1\n", "P", "k", "1"},
                    IniCase{"UnclosedHeaderIsIgnored", "[P]\nk=1\n[Q\nj=2\n", "P", "j", "2"},
                    IniCase{"BytesKept", "[P]\nk=\xC3\xBC\0x\xFF\n"s, "P", "k", "\xC3\xBC\0x\xFF"s}),
    [](const testing::TestParamInfo<IniCase>& info) { return std::string(info.param.name); });

// An existing key with an empty value gives the empty string, not the default. A key that exists
// only in another section counts as missing.
TEST(IniFile, ReadStringGivesDefaultOnlyForMissingKey) {
  const IniFile ini("[P]\nempty=\nset=x\n");
  EXPECT_EQ(ini.ReadString("P", "missing", "def"), "def");
  EXPECT_EQ(ini.ReadString("Q", "set", "def"), "def");
  EXPECT_EQ(ini.ReadString("P", "empty", "def"), "");
  EXPECT_EQ(ini.ReadString("P", "set", "def"), "x");
}

// Unlike ReadString, an empty value gives the default here, because it does not convert. Quotes
// are removed before the conversion, so "12" in quotes is 12, and $8000 is 8 * 4096 = 32768.
TEST(IniFile, ReadIntegerConvertsOrGivesDefault) {
  const IniFile ini("[P]\nhex=$8000\nempty=\nword=abc\nquoted=\"12\"\n");
  EXPECT_EQ(ini.ReadInteger("P", "hex", 1), 32768);
  EXPECT_EQ(ini.ReadInteger("P", "quoted", 1), 12);
  EXPECT_EQ(ini.ReadInteger("P", "empty", 1), 1);
  EXPECT_EQ(ini.ReadInteger("P", "word", 1), 1);
  EXPECT_EQ(ini.ReadInteger("P", "missing", 1), 1);
}

}  // namespace
}  // namespace qm
