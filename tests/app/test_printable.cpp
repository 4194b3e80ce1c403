/*
 * Runs each byte string of the table through IsUtf8 and Printable, so that the verdict and the
 * shown text are checked together, then checks the conversion from Latin-1.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/printable.h"

namespace qm {
namespace {

struct TextCase {
  const char* name;
  std::string bytes;
  bool utf8;
  std::string shown;  // Printable
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class Text : public testing::TestWithParam<TextCase> {};

TEST_P(Text, IsJudgedAndShownAsATerminalCanShowIt) {
  EXPECT_EQ(IsUtf8(GetParam().bytes), GetParam().utf8);
  EXPECT_EQ(Printable(GetParam().bytes), GetParam().shown);
}

// Validity and escaping are separate matters: a tab is valid UTF-8 and still shown as \x09. That
// row passes the length 6 because a plain literal would end at its zero byte.
INSTANTIATE_TEST_SUITE_P(
    Table, Text,
    testing::Values(
        TextCase{"AsciiStays", "/home/anna/q.log", true, "/home/anna/q.log"},
        TextCase{"Utf8OfEveryLengthStays", "\xC3\xBC \xE2\x82\xAC \xF0\x9F\x96\xA8", true,
                 "\xC3\xBC \xE2\x82\xAC \xF0\x9F\x96\xA8"},
        TextCase{"Latin1ByteIsEscaped", "sch\xFCler", false, "sch\\xFCler"},
        TextCase{"ControlBytesAreEscapedButValid", std::string("a\tb\0c\x7F", 6), true, "a\\x09b\\x00c\\x7F"},
        TextCase{"OverlongFormIsNone", "\xC0\xAF", false, "\\xC0\\xAF"},
        TextCase{"SurrogateIsNone", "\xED\xA0\x80", false, "\\xED\\xA0\\x80"},
        TextCase{"BeyondTheLastCodePointIsNone", "\xF4\x90\x80\x80", false, "\\xF4\\x90\\x80\\x80"},
        TextCase{"CutSequenceAtTheEndIsNone", "ab\xE2\x82", false, "ab\\xE2\\x82"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// The literals are split before the e because it is a hex digit and would otherwise be taken into
// the escape \xDF or \x9F.
TEST(Latin1AsUtf8, GivesWhatTheBytesMeantInLatin1) {
  EXPECT_EQ(Latin1AsUtf8("gr\xF6\xDF"
                         "e \xA4"),
            "gr\xC3\xB6\xC3\x9F"
            "e \xC2\xA4");
}

}  // namespace
}  // namespace qm
