// The soak test's log oracle must see a broken log: otherwise "no line lost or mangled" proves nothing.
#include <gtest/gtest.h>

#include <string>

#include "tests/soak/log_reading.h"

namespace qm::soak {
namespace {

// One log text and what ReadLog must make of it. name becomes the suffix of the test's name, so it
// may hold only letters, digits and underscores. broken asks for at least one fault, not for a
// particular one.
struct LogCase {
  const char* name;
  std::string file;
  std::size_t messages;
  bool broken;
};

class LogReadingTest : public testing::TestWithParam<LogCase> {};

TEST_P(LogReadingTest, SplitsMessagesAndReportsBrokenForm) {
  const LogReading reading = ReadLog(GetParam().file);
  EXPECT_EQ(reading.messages.size(), GetParam().messages);
  EXPECT_EQ(!reading.faults.empty(), GetParam().broken);
}

// The first case has three lines but two messages: {x} carries no stamp and belongs to the line
// before it. The broken cases still expect their one message beside the fault.
INSTANTIATE_TEST_SUITE_P(
    Logs, LogReadingTest,
    testing::Values(LogCase{"German_lines_with_a_continuation",
                            "30.07.2012 14:05:09 Received: \r\n{x}\r\n30.07.2012 14:05:10 TCP disconnect\r\n",
                            2, false},
                    LogCase{"C_locale_stamp_and_the_date_alone_at_midnight",
                            "07/30/12 14:05:09 Accept\r\n07/31/12 TCP connect\r\n", 2, false},
                    LogCase{"First_line_without_stamp", "Accept, Adresse: 127.0.0.1\r\n", 1, true},
                    LogCase{"Last_line_cut_short", "30.07.2012 14:05:09 Accept, Adr", 1, true},
                    LogCase{"Bare_LF_inside_a_line", "30.07.2012 14:05:09 Received: \n{x}\r\n", 1, true}),
    [](const testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

// The second message merely starts like the first, so whole matching gives 1 and prefix matching
// 2. The soak run balances accept lines against Count("TCP disconnect").
TEST(LogReading, CountsWholeMessagesOnly) {
  const LogReading reading =
      ReadLog("1.1.2020 10:00:00 TCP disconnect\r\n1.1.2020 10:00:01 TCP disconnected\r\n");
  EXPECT_EQ(reading.Count("TCP disconnect"), 1u);
  EXPECT_EQ(reading.CountStartingWith("TCP disconnect"), 2u);
}

}  // namespace
}  // namespace qm::soak
