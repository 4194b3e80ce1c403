// The bound on what refused peers leave in the log, on a clock the test moves by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rpc/refused_peer_log.h"

namespace qm {
namespace {

using Clock = RefusedPeerLog::Clock;
using namespace std::chrono_literals;

const Clock::time_point kStart{1h};

// How many of `connections` refused connections from address, all at `at`, are logged in full.
int Refuse(RefusedPeerLog& log, const std::string& address, int connections, Clock::time_point at) {
  int logged = 0;
  for (int i = 0; i < connections; ++i) logged += log.Refused(address, at) ? 1 : 0;
  return logged;
}

std::vector<std::string> Texts(const std::vector<RefusedPeerLog::Unlogged>& counts) {
  std::vector<std::string> texts;
  for (const auto& count : counts) texts.push_back(count.address + "=" + std::to_string(count.connections));
  return texts;
}

TEST(RefusedPeerLog, EachAddressIsNamedAFewTimesAMinuteAndCountedOnceItIsOver) {
  RefusedPeerLog log;
  EXPECT_EQ(Refuse(log, "10.1.2.3", 1000, kStart), RefusedPeerLog::kLoggedPerWindow);
  EXPECT_EQ(Refuse(log, "10.1.2.4", 2, kStart + 10s), 2);
  EXPECT_EQ(Refuse(log, "10.1.2.4", 5, kStart + 20s), RefusedPeerLog::kLoggedPerWindow - 2);
  ASSERT_TRUE(log.NextDue());
  EXPECT_EQ(*log.NextDue(), kStart + RefusedPeerLog::kWindow);

  EXPECT_TRUE(log.TakeDue(kStart + 59s).empty()) << "counted before the minute is over";
  EXPECT_EQ(Texts(log.TakeDue(kStart + 60s)), std::vector<std::string>{"10.1.2.3=997"});
  EXPECT_EQ(*log.NextDue(), kStart + 10s + RefusedPeerLog::kWindow);
  EXPECT_EQ(Texts(log.TakeDue(kStart + 75s)), std::vector<std::string>{"10.1.2.4=4"});
  EXPECT_FALSE(log.NextDue());
}

TEST(RefusedPeerLog, ANewMinuteNamesTheAddressAgainAfterTheLastOnesCount) {
  RefusedPeerLog log;
  Refuse(log, "10.1.2.3", 10, kStart);
  // The next refusal comes after the window: the old count is due before the new lines.
  EXPECT_TRUE(log.Refused("10.1.2.3", kStart + 61s));
  EXPECT_EQ(Texts(log.TakeDue(kStart + 61s)), std::vector<std::string>{"10.1.2.3=7"});
  EXPECT_EQ(Refuse(log, "10.1.2.3", 10, kStart + 62s), RefusedPeerLog::kLoggedPerWindow - 1);
}

TEST(RefusedPeerLog, ShutDownTakesTheCountsOfMinutesNotYetOver) {
  RefusedPeerLog log;
  Refuse(log, "10.1.2.3", 5, kStart);
  Refuse(log, "10.1.2.9", 2, kStart + 1s);
  Refuse(log, "10.1.2.4", 4, kStart + 2s);
  EXPECT_EQ(Texts(log.TakeAll()), (std::vector<std::string>{"10.1.2.3=2", "10.1.2.4=1"}));
  EXPECT_FALSE(log.NextDue());
  EXPECT_TRUE(log.TakeAll().empty());
}

TEST(RefusedPeerLog, AddressesBeyondTheLimitAreCountedTogether) {
  RefusedPeerLog log;
  for (std::size_t i = 0; i < RefusedPeerLog::kMaxAddresses; ++i) {
    ASSERT_TRUE(log.Refused("10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256), kStart));
  }
  EXPECT_FALSE(log.Refused("10.9.9.1", kStart));
  EXPECT_FALSE(log.Refused("10.9.9.2", kStart));
  // An address already followed is still named.
  EXPECT_TRUE(log.Refused("10.0.0.0", kStart));
  EXPECT_EQ(Texts(log.TakeDue(kStart + 60s)), std::vector<std::string>{"=2"});
}

}  // namespace
}  // namespace qm
