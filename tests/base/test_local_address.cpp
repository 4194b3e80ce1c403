// The own address looked up off the asking thread: asking never waits for a lookup.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "base/local_address.h"

namespace qm {
namespace {

using namespace std::chrono_literals;

// Asks until the text is the expected one or the time is up.
bool Becomes(LocalAddress& address, const std::string& expected) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (address.Text() != expected) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(LocalAddress, AskingWhileALookupHangsGivesNothingAtOnce) {
  std::mutex lock;
  std::condition_variable changed;
  bool answer = false;
  std::atomic<int> lookups{0};
  LocalAddress address([&] {
    ++lookups;
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return answer; });  // a name server that does not answer
    return std::string("192.0.2.5");
  });
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(address.Text(), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  while (lookups.load() == 0 && std::chrono::steady_clock::now() - start < 10s)
    std::this_thread::sleep_for(1ms);
  EXPECT_EQ(lookups.load(), 1) << "one lookup at a time";
  {
    const std::lock_guard<std::mutex> guard(lock);
    answer = true;
  }
  changed.notify_all();
  EXPECT_TRUE(Becomes(address, "192.0.2.5"));
  EXPECT_EQ(lookups.load(), 1);
}

TEST(LocalAddress, ALookupThatFoundNothingIsTriedAgainWhenAsked) {
  std::atomic<int> lookups{0};
  LocalAddress address([&] { return ++lookups < 3 ? std::string() : std::string("192.0.2.6"); });
  EXPECT_TRUE(Becomes(address, "192.0.2.6"));
  EXPECT_EQ(lookups.load(), 3);
}

}  // namespace
}  // namespace qm
