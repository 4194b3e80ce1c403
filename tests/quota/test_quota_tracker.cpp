/*
 * Exercises QuotaTracker through a RecordingView, which notes each icon change and refresh in
 * order, so a test can check the sequence as well as the final state. The traffic-light rules come
 * first, as the later tests build on them: reading a print message and subtracting a confirmed
 * cost both end in an icon choice and a refresh. Parsing the balance file's text is the exception,
 * as it only stores the number and leaves the view alone. Amounts are 32-bit counts of hundredths
 * throughout.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "base/regional.h"
#include "quota/quota_tracker.h"
#include "tests/quota/recording_view.h"

namespace qm {
namespace {

using Calls = std::vector<std::string>;

// The limits of the balance type, used where a comparison or a subtraction could overflow.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Deliberately not derived from a gtest class: the fixtures below combine it with TestWithParam,
// which already brings in the Test base, and a second one would make that base ambiguous.
class TrackerTest {
 protected:
  // A threshold of 2,00 units; the colours expected in the message and subtraction tables depend
  // on it.
  TrackerTest() { tracker.BWarning = 200; }
  const RegionalSettings german = RegionalSettings::German();
  RecordingView view;
  // Declared last because it is constructed from the settings and the view above it.
  QuotaTracker tracker{german, view};
};

// The amount goes in as text, so cases can also pass words or grouped numbers. The words around it
// are the markers that the tracker searches for.
std::string BalanceSentence(const std::string& amount) {
  return "Derzeit verfügen Sie über " + amount + " Guthabeneinheiten.";
}
// Begins with a blank so that it can be appended to another sentence; read as a cost it gives 120.
const std::string kCostSentence = " Der Auftrag hat 3 Seiten und wird 1,20 Guthabeneinheiten kosten.";
// This sentence and the next carry no number. They are fallbacks that count only when the message
// has no cost sentence.
const std::string kLow = " Das Guthaben auf Ihrem Druckkontingent ist gering.";
const std::string kExhausted = " Ihr Druckkontingent ist vollständig aufgebraucht.";

// --- the traffic-light rules ---

struct LightCase {
  const char* name;
  std::int32_t druckQuota;
  std::int32_t bWarning;
  // Tray and window have separate expectations because their rules differ at the threshold and
  // where there is no information.
  TrafficLight tray;
  TrafficLight mainForm;
  friend void PrintTo(const LightCase& c, std::ostream* os) { *os << c.name; }
};

class LightTest : public TrackerTest, public ::testing::TestWithParam<LightCase> {};

// Checks the two pure functions first, then that SetTrayIcon applies the tray rule to the
// tracker's own fields.
TEST_P(LightTest, PicksTheIconAndTheWindowColour) {
  const LightCase& c = GetParam();
  EXPECT_EQ(TrayLight(c.druckQuota, c.bWarning), c.tray);
  EXPECT_EQ(MainFormLight(c.druckQuota, c.bWarning), c.mainForm);

  tracker.DruckQuota = c.druckQuota;
  tracker.BWarning = c.bWarning;
  tracker.SetTrayIcon();
  // Exactly one call: the icon goes straight to its colour, and SetTrayIcon requests no refresh.
  ASSERT_EQ(view.calls.size(), 1u);
  EXPECT_EQ(view.visible, c.tray);
}

using L = TrafficLight;
// Zero is red whatever the threshold. Otherwise the tray is green only above the threshold and
// yellow for the rest, while the window is yellow only below the threshold and above -1000. So 200
// against 200 is yellow in the tray, not being above, and green in the window, not being below. A
// balance of -1000 against 200 splits the same way, but against -2000 it lies above the threshold
// and both are green.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, LightTest,
    ::testing::Values(LightCase{"ExhaustedIsRed", 0, 200, L::Rot, L::Rot},
                      LightCase{"ZeroIsRedEvenBelowANegativeThreshold", 0, -500, L::Rot, L::Rot},
                      LightCase{"AboveThresholdIsGreen", 201, 200, L::Gruen, L::Gruen},
                      LightCase{"AtThresholdYellowInTrayGreenInWindow", 200, 200, L::Gelb, L::Gruen},
                      LightCase{"BelowThresholdIsYellow", 199, 200, L::Gelb, L::Gelb},
                      LightCase{"SmallestKnownBalance", 1, 200, L::Gelb, L::Gelb},
                      LightCase{"NegativeBalanceIsYellow", -1, 200, L::Gelb, L::Gelb},
                      LightCase{"LastKnownNegative", -999, 200, L::Gelb, L::Gelb},
                      LightCase{"NoInformationYellowInTrayGreenInWindow", -1000, 200, L::Gelb, L::Gruen},
                      LightCase{"FarBelowNoInformation", kMin, 200, L::Gelb, L::Gruen},
                      LightCase{"NoInformationAboveALowerThreshold", -1000, -2000, L::Gruen, L::Gruen},
                      LightCase{"LargestAtLargestThreshold", kMax, kMax, L::Gelb, L::Gruen}),
    [](const auto& info) { return std::string(info.param.name); });

// Forces the colour without changing the stored balance and without a refresh.
TEST(ShowTrayIconGelb, ShowsYellowWhateverTheBalance) {
  RecordingView view;
  const RegionalSettings german = RegionalSettings::German();
  QuotaTracker tracker(german, view);
  tracker.DruckQuota = 5000;
  tracker.ShowTrayIconGelb();
  EXPECT_EQ(view.calls, Calls{"Gelb"});
  EXPECT_EQ(tracker.DruckQuota, 5000);
}

// --- the message text ---

struct DialogCase {
  const char* name;
  std::string text;
  std::int32_t druckQuota;  // afterwards; the tracker starts with no information
  // The return value of ReadQuotaFromDialog in hundredths; 0 when the message names no cost or one
  // that is no number.
  std::int32_t cost;
  // The full sequence, including icons that a later sentence replaces.
  Calls calls;
  // The icon left at the end. The view starts out green, so green with a lone refresh means that
  // no icon was set.
  TrafficLight visible;
  friend void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }
};

class ReadQuotaFromDialogTest : public TrackerTest, public ::testing::TestWithParam<DialogCase> {};

// The balance is handled first, then the cost, then the fallback sentences, and the refresh comes
// last even if nothing was recognised. One message can therefore set the icon twice.
TEST_P(ReadQuotaFromDialogTest, TakesBalanceAndCostFromTheMessage) {
  const DialogCase& c = GetParam();
  EXPECT_EQ(tracker.ReadQuotaFromDialog(c.text), c.cost);
  EXPECT_EQ(tracker.DruckQuota, c.druckQuota);
  EXPECT_EQ(view.calls, c.calls);
  EXPECT_EQ(view.visible, c.visible);
}

const Calls kRefresh{"Refresh"};
// With 12,34 and the exhausted sentence, the balance first gives 1234 and green, then the sentence
// sets 0 and red. The low sentence changes only the colour, and a cost sentence suppresses both.
// An unreadable balance becomes QuotaUnbekannt and turns the icon yellow, whereas a blank one
// touches neither. Without the full stop the end marker is missing, so everything up to the end of
// the message is taken as the amount, which is no number.
INSTANTIATE_TEST_SUITE_P(
    Messages, ReadQuotaFromDialogTest,
    ::testing::Values(
        DialogCase{"GermanBalanceIsGreen",
                   BalanceSentence("12,34") + " Guten Druck!",
                   1234,
                   0,
                   {"Gruen", "Refresh"},
                   L::Gruen},
        DialogCase{
            "PointBalanceReadsTheSame", BalanceSentence("12.34"), 1234, 0, {"Gruen", "Refresh"}, L::Gruen},
        DialogCase{
            "BalanceAtThresholdIsYellow", BalanceSentence("2,00"), 200, 0, {"Gelb", "Refresh"}, L::Gelb},
        DialogCase{"ZeroBalanceIsRed", BalanceSentence("0,00"), 0, 0, {"Rot", "Refresh"}, L::Rot},
        DialogCase{
            "NegativeBalanceIsYellow", BalanceSentence("-3,50"), -350, 0, {"Gelb", "Refresh"}, L::Gelb},
        DialogCase{"BalanceBelowNoInformationIsYellow",
                   BalanceSentence("-12,00"),
                   -1200,
                   0,
                   {"Gelb", "Refresh"},
                   L::Gelb},
        DialogCase{"GroupedBalanceIsReadAsItsNumber",
                   BalanceSentence("1.234,56"),
                   123456,
                   0,
                   {"Gruen", "Refresh"},
                   L::Gruen},
        DialogCase{
            "EnglishGroupedBalance", BalanceSentence("1,234.56"), 123456, 0, {"Gruen", "Refresh"}, L::Gruen},
        DialogCase{"BalanceThatIsNoNumberIsNoInformation",
                   BalanceSentence("viele"),
                   QuotaUnbekannt,
                   0,
                   {"Gelb", "Refresh"},
                   L::Gelb},
        DialogCase{"CostSentenceWinsOverBothFallbacks",
                   BalanceSentence("12,34") + kCostSentence + kLow + kExhausted,
                   1234,
                   120,
                   {"Gruen", "Refresh"},
                   L::Gruen},
        DialogCase{"CostWithoutBalanceLeavesTheIcon", "Der Auftrag" + kCostSentence, QuotaUnbekannt, 120,
                   kRefresh, L::Gruen},
        DialogCase{"CostThatIsNoNumberIsZero", "Der Auftrag und wird viele Guthabeneinheiten kosten." + kLow,
                   QuotaUnbekannt, 0, kRefresh, L::Gruen},
        DialogCase{"LowSentenceOverridesGreen",
                   BalanceSentence("12,34") + kLow,
                   1234,
                   0,
                   {"Gruen", "Gelb", "Refresh"},
                   L::Gelb},
        DialogCase{"ExhaustedSentenceOverridesBalance",
                   BalanceSentence("12,34") + kExhausted,
                   0,
                   0,
                   {"Gruen", "Rot", "Refresh"},
                   L::Rot},
        DialogCase{"ExhaustedIsLookedAtBeforeLow", kLow + kExhausted, 0, 0, {"Rot", "Refresh"}, L::Rot},
        DialogCase{"LowSentenceAloneKeepsTheBalance", kLow, QuotaUnbekannt, 0, {"Gelb", "Refresh"}, L::Gelb},
        DialogCase{"MissingFullStopTakesTheRestWhichIsNoInformation",
                   "Derzeit verfügen Sie über 12,34 Guthabeneinheiten und drucken weiter",
                   QuotaUnbekannt,
                   0,
                   {"Gelb", "Refresh"},
                   L::Gelb},
        DialogCase{"UnreadableBalanceWithTheExhaustedSentenceIsRed",
                   BalanceSentence("viele") + kExhausted,
                   0,
                   0,
                   {"Gelb", "Rot", "Refresh"},
                   L::Rot},
        DialogCase{"SentenceAtTheVeryEnd",
                   "Hinweis: verfügen Sie über 7,50 Guthabeneinheiten.",
                   750,
                   0,
                   {"Gruen", "Refresh"},
                   L::Gruen},
        DialogCase{"OnlyTheFirstBalanceCounts",
                   BalanceSentence("3,00") + BalanceSentence("0,00"),
                   300,
                   0,
                   {"Gruen", "Refresh"},
                   L::Gruen},
        DialogCase{"BlankBalanceChangesNothing", "verfügen Sie über \r\n Guthabeneinheiten.", QuotaUnbekannt,
                   0, kRefresh, L::Gruen},
        DialogCase{"NoMarkersStillRefreshes", "Ihr Druckauftrag wurde angenommen.", QuotaUnbekannt, 0,
                   kRefresh, L::Gruen},
        DialogCase{"EmptyMessage", "", QuotaUnbekannt, 0, kRefresh, L::Gruen},
        DialogCase{"MarkersAreCaseSensitive", "Derzeit Verfügen sie über 12,34 Guthabeneinheiten.",
                   QuotaUnbekannt, 0, kRefresh, L::Gruen},
        DialogCase{"LatinOneMarkerIsNotTheUtf8Marker",
                   "Derzeit verf\xFCgen Sie \xFC"
                   "ber 12,34 Guthabeneinheiten.",
                   QuotaUnbekannt, 0, kRefresh, L::Gruen}),
    [](const auto& info) { return std::string(info.param.name); });

// --- a confirmed job ---

struct SubtractCase {
  const char* name;
  std::int32_t before;
  std::int32_t cost;
  std::int32_t after;
  // The name that the view records for the icon, chosen from the balance after the subtraction.
  const char* light;
  friend void PrintTo(const SubtractCase& c, std::ostream* os) { *os << c.name; }
};

class SubtractConfirmedCostTest : public TrackerTest, public ::testing::TestWithParam<SubtractCase> {};

// The order is checked because the refresh has to find the new balance and icon in place.
TEST_P(SubtractConfirmedCostTest, SubtractsThenShowsIconThenRefreshes) {
  const SubtractCase& c = GetParam();
  tracker.DruckQuota = c.before;
  tracker.SubtractConfirmedCost(c.cost);
  EXPECT_EQ(tracker.DruckQuota, c.after);
  EXPECT_EQ(view.calls, (Calls{c.light, "Refresh"}));
}

// 250 less 50 is 200, which is not above the threshold and so yellow. Results outside 32 bits stop
// at the limit instead of wrapping: kMin + 5 less 10 would be five below kMin and stays at kMin.
// Subtracting kMin from 0 would give one more than kMax and stays at kMax. A balance of -1000 is
// reduced like any other number.
INSTANTIATE_TEST_SUITE_P(Jobs, SubtractConfirmedCostTest,
                         ::testing::Values(SubtractCase{"StaysGreen", 1234, 120, 1114, "Gruen"},
                                           SubtractCase{"ReachesThreshold", 250, 50, 200, "Gelb"},
                                           SubtractCase{"UsesUpTheRest", 120, 120, 0, "Rot"},
                                           SubtractCase{"FreeJob", 0, 0, 0, "Rot"},
                                           SubtractCase{"GoesBelowNoInformation", -1000, 100, -1100, "Gelb"},
                                           SubtractCase{"SaturatesAtTheBottom", kMin + 5, 10, kMin, "Gelb"},
                                           SubtractCase{"NegativeCostSaturatesAtTheTop", kMax - 5, -10, kMax,
                                                        "Gruen"},
                                           SubtractCase{"MostNegativeCost", 0, kMin, kMax, "Gruen"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the balance file's text ---

struct BalanceTextCase {
  const char* name;
  std::string text;
  // The return value of ParseBalanceText; a false row expects the tracker to end without
  // information.
  bool found;
  std::int32_t druckQuota;  // afterwards; the tracker starts with no information
  friend void PrintTo(const BalanceTextCase& c, std::ostream* os) { *os << c.name; }
};

class ParseBalanceTextTest : public TrackerTest, public ::testing::TestWithParam<BalanceTextCase> {};

// An empty call list rules out both an icon change and a refresh, in contrast to
// ReadQuotaFromDialog.
TEST_P(ParseBalanceTextTest, StoresTheNumberAfterTheMarkerOnly) {
  const BalanceTextCase& c = GetParam();
  EXPECT_EQ(tracker.ParseBalanceText(c.text), c.found);
  EXPECT_EQ(tracker.DruckQuota, c.druckQuota);
  EXPECT_TRUE(view.calls.empty()) << "the callers update the windows";
}

// The marker needs its exact case and the blank before the colon. The value runs from there to the
// end marker, searched for only behind the start, or to the end of the text. Surrounding blanks
// and line ends are dropped, so a number on the next line counts, but what remains must be a
// number as a whole: 12.34 EUR is refused. Either separator works under the German settings, and
// 1,234.56 gives 123456. Of two balances the first is taken, here 1.00 as 100.
INSTANTIATE_TEST_SUITE_P(
    BalanceFiles, ParseBalanceTextTest,
    ::testing::Values(
        BalanceTextCase{"PointNumber", "Account balance : 12.34\r\nTotal paid : 7.66 1.00 2.00\r\n", true,
                        1234},
        BalanceTextCase{"CommaNumber", "Account balance : 12,34\r\nTotal paid : 7,66\r\n", true, 1234},
        BalanceTextCase{"Negative", "Account balance : -5.00\r\nTotal paid : 25.00\r\n", true, -500},
        BalanceTextCase{"Zero", "Account balance : 0.00\r\nTotal paid : 20.00\r\n", true, 0},
        BalanceTextCase{"LastLineWithoutEndMarker", "User: anna\r\nAccount balance : 7.5\r\n", true, 750},
        BalanceTextCase{"NumberOnTheNextLine", "Account balance :\r\n\t 12.34 \r\nTotal paid : 0.00\r\n",
                        true, 1234},
        BalanceTextCase{"EndMarkerOnlyBefore", "Total paid : 3.00\r\nAccount balance : 12.34\r\n", true,
                        1234},
        BalanceTextCase{"OnlyTheFirstStartMarkerCounts",
                        "Account balance : 1.00\r\nTotal paid : 0\r\nAccount balance : 9.00\r\n", true, 100},
        BalanceTextCase{"WordInsteadOfNumber", "Account balance : unknown\r\nTotal paid : 1.00\r\n", false,
                        QuotaUnbekannt},
        BalanceTextCase{"SecondValueOnTheLine", "Account balance : 12.34 EUR\r\nTotal paid : 1.00\r\n", false,
                        QuotaUnbekannt},
        BalanceTextCase{"GroupedThousands", "Account balance : 1,234.56\r\nTotal paid : 1.00\r\n", true,
                        123456},
        BalanceTextCase{"NoStartMarker", "Total paid : 7.66\r\n", false, QuotaUnbekannt},
        BalanceTextCase{"OnlyBlanksAfterMarker", "Account balance : \r\n \t\r\nTotal paid : 1.00\r\n", false,
                        QuotaUnbekannt},
        BalanceTextCase{"LowerCaseMarker", "account balance : 12.34\r\n", false, QuotaUnbekannt},
        BalanceTextCase{"ColonWithoutBlank", "Account balance: 12.34\r\n", false, QuotaUnbekannt},
        BalanceTextCase{"Empty", "", false, QuotaUnbekannt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
