// The process ends with the status given once the limit is up, however its teardown goes on;
// a teardown that finishes is not held up.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "base/teardown_limit.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Case {
  const char* name;
  bool teardownHangs;
  std::chrono::milliseconds limit;
  int status;
  int expected;
};

TEST(TeardownLimit, EndsTheProcessWithItsStatusOnlyWhenTheTeardownHangs) {
  for (const Case& c : {Case{"a teardown that hangs", true, 200ms, 7, 7},
                        Case{"a teardown that finishes", false, 60000ms, 7, 0}}) {
    SCOPED_TRACE(c.name);
    const auto started = Clock::now();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      {
        TeardownLimit limit(c.limit);
        limit.Ending(c.status);
      }
      if (c.teardownHangs) {
        for (;;) pause();
      }
      _exit(0);
    }
    // Generous: only a process that never ends fails here.
    int wstatus = 0;
    pid_t ended = 0;
    while ((ended = waitpid(child, &wstatus, WNOHANG)) == 0 && Clock::now() - started < 30s) {
      std::this_thread::sleep_for(10ms);
    }
    if (ended == 0) {
      kill(child, SIGKILL);
      waitpid(child, &wstatus, 0);
    }
    ASSERT_EQ(ended, child) << "still running";
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), c.expected);
  }
}

}  // namespace
}  // namespace qm
