/*
 * Checks the small text helpers: cutting text between markers, setting the decimal mark, judging
 * IPv4 addresses, trimming and Base64. The first three run from tables whose cases call the helper
 * once and compare the whole result, with odd input giving a defined text and no error. Base64 is
 * checked against fixed texts, then by encoding and decoding again, then with input that is broken
 * up, cut short or followed by more text. The local address depends on the machine, so its test
 * accepts any valid form or none.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/address.h"
#include "base/base64.h"
#include "base/local_ip.h"
#include "base/regional.h"
#include "base/text.h"

namespace qm {
namespace {

struct BetweenCase {
  const char* name;
  std::string text;
  std::string start;
  std::string end;
  std::string expected;
};

class TextBetweenTable : public ::testing::TestWithParam<BetweenCase> {};

TEST_P(TextBetweenTable, CutsAsSpecified) {
  const BetweenCase& c = GetParam();
  EXPECT_EQ(TextBetween(c.text, c.start, c.end), c.expected);
}

const std::string kBalance = "Sie verfügen Sie über 12,50 Guthabeneinheiten. Danke";

// The two markers are not treated alike: without a start marker the result is empty, without an
// end marker it is the rest of the text. The end marker is looked for after the start marker, so
// "]ab[cd" gives "cd".
INSTANTIATE_TEST_SUITE_P(Cases, TextBetweenTable,
                         ::testing::Values(BetweenCase{"NumberKeepsItsBlanks", kBalance, "verfügen Sie über",
                                                       "Guthabeneinheiten.", " 12,50 "},
                                           BetweenCase{"EndMarkerAtLastByte", "a[x]", "[", "]", "x"},
                                           BetweenCase{"NoStartMarkerGivesEmpty", "abc", "[", "]", ""},
                                           BetweenCase{"NoEndMarkerGivesRest", "ab[cd", "[", "]", "cd"},
                                           BetweenCase{"EndMarkerOnlyBeforeStartGivesRest", "]ab[cd", "[",
                                                       "]", "cd"},
                                           BetweenCase{"EmptyEndMarkerGivesRest", "ab[cd", "[", "", "cd"},
                                           BetweenCase{"EmptyStartMarkerGivesEmpty", "ab[cd", "", "]", ""},
                                           BetweenCase{"EmptyTextGivesEmpty", "", "[", "]", ""},
                                           BetweenCase{"FirstOccurrencesCount", "[a][b]", "[", "]", "a"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DecimalCase {
  const char* name;
  char separator;
  std::string text;
  std::string expected;
};

class NormDecimalTable : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(NormDecimalTable, ReplacesOneMark) {
  const DecimalCase& c = GetParam();
  RegionalSettings regional = RegionalSettings::German();
  // Just the separator is replaced; the other fields stay German in each case.
  regional.DecimalSeparator = c.separator;
  EXPECT_EQ(NormDecimal(c.text, regional), c.expected);
}

// The cases fit one rule: a point is looked for first, a comma if there is no point, and that one
// mark becomes the separator. Under ',' the text "1,234.5.6" becomes "1,234,5.6". Under '.' the
// point in "1.000,5" is replaced by itself, and the comma stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormDecimalTable,
    ::testing::Values(DecimalCase{"PointBecomesComma", ',', "2.00", "2,00"},
                      DecimalCase{"CommaAloneStays", ',', "2,00", "2,00"},
                      DecimalCase{"OnlyFirstPointReplaced", ',', "1,234.5.6", "1,234,5.6"},
                      DecimalCase{"CommaBecomesPoint", '.', "3,5", "3.5"},
                      DecimalCase{"PointFirstUnderPointLocale", '.', "1.000,5", "1.000,5"},
                      DecimalCase{"NoMarkStays", ',', "42", "42"}, DecimalCase{"EmptyStays", ',', "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct IpCase {
  const char* name;
  std::string address;
  bool valid;
  std::string canonical;  // the form the peer is compared with, empty for an invalid text
};

class ValidIPTable : public ::testing::TestWithParam<IpCase> {};

TEST_P(ValidIPTable, DecidesAndGivesTheCanonicalForm) {
  EXPECT_EQ(ValidIP(GetParam().address), GetParam().valid);
  // Both functions have to agree: the canonical form is empty exactly in the cases that ValidIP
  // refuses.
  EXPECT_EQ(CanonicalIP(GetParam().address), GetParam().canonical);
}

// Leading zeros are dropped and do not mean octal: "010" is 10, not 8. Blanks and control
// characters are accepted around the address but not inside it. A part too large for 32 bits must
// be refused and not wrap round into the valid range.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidIPTable,
    ::testing::Values(IpCase{"Plain", "192.168.0.1", true, "192.168.0.1"},
                      IpCase{"LeadingZeros", "010.1.1.1", true, "10.1.1.1"},
                      IpCase{"BlanksAndControlsAround", " \t192.168.0.1\r\n", true, "192.168.0.1"},
                      IpCase{"AllZeroAndMax", "0.0.0.255", true, "0.0.0.255"},
                      IpCase{"ZerosPaddedToThreeDigits", "127.000.000.001", true, "127.0.0.1"},
                      IpCase{"FourDigitPart", "0127.0.0.1", true, "127.0.0.1"},
                      IpCase{"PartAbove255", "192.168.0.300", false, ""},
                      IpCase{"ThreeParts", "1.2.3", false, ""}, IpCase{"FiveParts", "1.2.3.4.5", false, ""},
                      IpCase{"EmptyPart", "1..2.3", false, ""}, IpCase{"DotAtEnd", "1.2.3.", false, ""},
                      IpCase{"DotAtStart", ".1.2.3", false, ""}, IpCase{"Sign", "+1.2.3.4", false, ""},
                      IpCase{"BlankInside", "1.2. 3.4", false, ""}, IpCase{"Wildcard", "*", false, ""},
                      IpCase{"HostName", "printserver", false, ""},
                      IpCase{"BeyondInt32CountsAs256", "99999999999.1.1.1", false, ""},
                      IpCase{"Empty", "", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Trim, DropsBytesUpToBlankAtBothEnds) {
  EXPECT_EQ(Trim(std::string_view("\x01 \t a b \r\n\x20", 10)), "a b");
  EXPECT_EQ(Trim("   "), "");
  // The comparison has to be unsigned: where char is signed, \x80 is -128 and would count as below
  // the blank.
  EXPECT_EQ(Trim("\x80x\x7f"), "\x80x\x7f");  // only bytes <= 32 go
}

TEST(Base64, EncodesByRfc4648WithoutLineBreaks) {
  EXPECT_EQ(StrToBase64(""), "");
  // A last group of one byte is padded with two '=', one of two bytes with one; "foo" fills its
  // group and needs none.
  EXPECT_EQ(StrToBase64("f"), "Zg==");
  EXPECT_EQ(StrToBase64("fo"), "Zm8=");
  EXPECT_EQ(StrToBase64("foo"), "Zm9v");
  EXPECT_EQ(StrToBase64("foobar"), "Zm9vYmFy");
  EXPECT_EQ(StrToBase64("OK"), "T0s=");
  EXPECT_EQ(StrToBase64("CANCEL"), "Q0FOQ0VM");
  // 100 bytes give 136 characters, well beyond the 76 at which MIME encoders break the line.
  EXPECT_EQ(StrToBase64(std::string(100, 'x')).find('\n'), std::string::npos);
}

TEST(Base64, RoundTripsEveryByteValueAtShortLengths) {
  // Lengths 0 to 5 meet each kind of padding twice: none at 0 and 3, two signs at 1 and 4, one at
  // 2 and 5.
  for (int length = 0; length <= 5; ++length) {
    for (int first = 0; first < 256; ++first) {
      std::string data;
      // The step of 97 makes the bytes of one text differ, and the mask wraps them: first 200
      // gives 200, 41, 138.
      for (int i = 0; i < length; ++i) data.push_back(static_cast<char>((first + 97 * i) & 0xFF));
      // ASSERT stops at the first mismatch; otherwise one mistake could be reported for up to 1536
      // texts.
      ASSERT_EQ(Base64ToStr(StrToBase64(data)), data) << "length " << length << " first " << first;
    }
  }
}

TEST(Base64, DecodesLenientlyLikeMime) {
  std::string data;
  // 300 bytes run through all 256 values once and start again; encoded they are 400 characters,
  // enough for several lines of 76.
  for (int i = 0; i < 300; ++i) data.push_back(static_cast<char>(i & 0xFF));
  const std::string encoded = StrToBase64(data);
  std::string broken;
  for (std::size_t i = 0; i < encoded.size(); i += 76) broken += encoded.substr(i, 76) + "\r\n";
  EXPECT_EQ(Base64ToStr(broken), data);
  EXPECT_EQ(Base64ToStr(" Zm9v\tYm\nFy "), "foobar");
  EXPECT_EQ(Base64ToStr("Zm8=ignored"), "fo");  // the first '=' ends the data
  // Encoded texts that follow one another are not decoded in turn: what comes after the padding is
  // dropped.
  EXPECT_EQ(Base64ToStr("Zg==Zm9v"), "f");
  EXPECT_EQ(Base64ToStr(""), "");
  EXPECT_EQ(Base64ToStr("Z"), "");  // a lone final character carries no byte
  // Three characters carry 18 bits, so two whole bytes come out although the padding is missing.
  EXPECT_EQ(Base64ToStr("Zm9"), "fo");
}

TEST(LocalIP, GivesDottedAddressOrNothing) {
  // A machine may have no address to give, so an empty text passes too.
  const std::string address = LocalIP();
  EXPECT_TRUE(address.empty() || ValidIP(address)) << address;
}

}  // namespace
}  // namespace qm
