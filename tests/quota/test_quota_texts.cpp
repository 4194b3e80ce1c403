/*
 * Pins the exact wording shown to the user for a balance, and the about text. Each table row sends
 * one balance through the message box, tray menu and desktop window functions, so the three can't
 * drift apart in amount, separator or in where a balance stops being one. That border lies between
 * -999, still shown as -9,99, and -1000, from which on down all three say that there is no
 * information. The regional settings change the decimal separator alone; the words stay German.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "base/regional.h"
#include "base/version.h"
#include "quota/about_text.h"
#include "quota/desktop_text.h"
#include "quota/liesmich_path.h"
#include "quota/quota_tracker.h"

namespace qm {
namespace {

struct QuotaTextCase {
  const char* name;
  bool english;
  // In hundredths, so 1234 is shown as 12,34.
  std::int32_t druckQuota;
  const char* message;  // the body of the balance message box
  const char* menu;     // the tray menu's first entry
  // The two labels are read as one text, label3 before label2: amount and unit, or the two halves
  // of the no-information sentence. The leading blanks in the second half are part of the
  // comparison.
  const char* label3;
  const char* label2;
  friend void PrintTo(const QuotaTextCase& c, std::ostream* os) { *os << c.name; }
};

class QuotaTextTest : public ::testing::TestWithParam<QuotaTextCase> {};

TEST_P(QuotaTextTest, MessageBoxMenuAndDesktopWindowAgree) {
  const QuotaTextCase& c = GetParam();
  const RegionalSettings regional = c.english ? RegionalSettings::English() : RegionalSettings::German();
  EXPECT_EQ(QuotaMessageText(c.druckQuota, regional),
            std::string("Ihr Druckkontingent beträgt:\r\n\r\n") + c.message);
  EXPECT_EQ(QuotaMenuText(c.druckQuota, regional), c.menu);
  const DesktopQuotaLines lines = DesktopQuotaText(c.druckQuota, regional);
  EXPECT_EQ(lines.Label3, c.label3);
  EXPECT_EQ(lines.Label2, c.label2);
}

// Small amounts show the padding and the sign: 5 becomes 0,05, and -50 becomes -0,50 although its
// whole part is zero and carries no sign of its own. The smallest 32-bit value has no positive
// counterpart, so it must reach the no-information text without being negated.
INSTANTIATE_TEST_SUITE_P(
    Balances, QuotaTextTest,
    ::testing::Values(
        QuotaTextCase{"Hundredths", false, 5, "0,05 Guthabeneinheiten", "Guthaben: 0,05 Guthabeneinheiten",
                      "beträgt 0,05", "Guthabeneinheiten"},
        QuotaTextCase{"Balance", false, 1234, "12,34 Guthabeneinheiten", "Guthaben: 12,34 Guthabeneinheiten",
                      "beträgt 12,34", "Guthabeneinheiten"},
        QuotaTextCase{"Exhausted", false, 0, "0,00 Guthabeneinheiten", "Guthaben: 0,00 Guthabeneinheiten",
                      "beträgt 0,00", "Guthabeneinheiten"},
        QuotaTextCase{"SmallNegative", false, -50, "-0,50 Guthabeneinheiten",
                      "Guthaben: -0,50 Guthabeneinheiten", "beträgt -0,50", "Guthabeneinheiten"},
        QuotaTextCase{"LastKnownNegative", false, -999, "-9,99 Guthabeneinheiten",
                      "Guthaben: -9,99 Guthabeneinheiten", "beträgt -9,99", "Guthabeneinheiten"},
        QuotaTextCase{"NoInformation", false, -1000, "Leider keine Information verfügbar.",
                      "Leider keine Information verfügbar.", "Keine Informationen", "     verfügbar."},
        QuotaTextCase{"BelowNoInformation", false, -1200, "Leider keine Information verfügbar.",
                      "Leider keine Information verfügbar.", "Keine Informationen", "     verfügbar."},
        QuotaTextCase{"Smallest", false, std::numeric_limits<std::int32_t>::min(),
                      "Leider keine Information verfügbar.", "Leider keine Information verfügbar.",
                      "Keine Informationen", "     verfügbar."},
        QuotaTextCase{"EnglishSeparator", true, 1234, "12.34 Guthabeneinheiten",
                      "Guthaben: 12.34 Guthabeneinheiten", "beträgt 12.34", "Guthabeneinheiten"}),
    [](const auto& info) { return std::string(info.param.name); });

// Version and path come from the program's own constants, so a new version or prefix needs no
// change here. The wording and each CR LF are compared literally, and nothing may follow the path.
TEST(AboutText, TheVersionTheGuideAndWhereItIsInstalledWithoutFinalLineEnd) {
  EXPECT_EQ(AboutText(), "Quotamelder V " + std::string(ProgVersion) +
                             "\r\n\r\n"
                             "Arbeitet mit dem Druckquotafilter pknotify von CUPS zusammen.\r\n"
                             "Die Message-Texte sollten wie im Auslieferungszustand der paedML lauten,\r\n"
                             "sonst ist die korrekte Angabe der Druckerquota nicht möglich.\r\n"
                             "\r\n"
                             "Lesen Sie die beigelegte Datei \"liesmich\"!\r\n"
                             "Sie finden sie unter " +
                             std::string(LiesmichPfad));
  // Where the package puts its documentation, below the configured prefix.
  EXPECT_TRUE(LiesmichPfad.starts_with('/'));
  // Only the two ends of the path are fixed, because the part between them depends on the build
  // configuration.
  EXPECT_TRUE(LiesmichPfad.ends_with("/share/doc/quotamelder/liesmich"));
}

}  // namespace
}  // namespace qm
