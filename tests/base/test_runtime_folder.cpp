/*
 * Checks which folder SessionRuntimeFolder picks for the session's lock and what it reports in
 * problem. The order is XDG_RUNTIME_DIR if it is a real folder of the user's own with mode 0700,
 * then a folder per host below the cache, then none, shown by an empty path. The fixture builds a
 * tree of its own under the temp folder and hands the environment over as a struct, so the
 * session's real home and runtime folder are not used. One table spoils the first choice, the
 * other the fallback.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/runtime_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // Debian's nobody

// symlink_status does not follow a link, so a link in the folder's place would show its own mode
// and not its target's. The mask leaves the nine rwx bits and drops set-uid, set-gid and sticky.
fs::perms Mode(const fs::path& path) { return fs::symlink_status(path).permissions() & fs::perms::all; }

fs::path MadeFolder(const fs::path& folder, fs::perms mode) {
  fs::create_directory(folder);
  // Set in a second step because the umask narrows the mode of a new folder: with umask 022 it
  // starts as 0755, whatever the case needs.
  fs::permissions(folder, mode);
  return folder;
}

class RuntimeFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    // A parameterised test's name holds a slash, as in "GivesNone/SymbolicLink". Left in, it would
    // add a level to the path, and TearDown would leave the outer folder behind.
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    root_ = fs::temp_directory_path() / ("qm_runtime_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(root_);
    // Creates root_ on the way. Nothing below home is made here, so a .cache found later comes
    // from the test or from the call under test.
    fs::create_directories(root_ / "home");
  }
  void TearDown() override { fs::remove_all(root_); }

  // The folder a session without a usable XDG_RUNTIME_DIR falls back to.
  fs::path Fallback() const { return root_ / "home" / ".cache" / "quotamelder" / "pc-07"; }
  // The second field, the cache home, is empty, which sends the fallback to .cache below the home.
  RuntimeEnvironment Env(const std::string& runtimeDir) const {
    return {runtimeDir, "", (root_ / "home").string(), "pc-07"};
  }
  fs::path root_;
};

TEST_F(RuntimeFolderTest, OwnRuntimeDirIsUsed) {
  const fs::path run = MadeFolder(root_ / "run", fs::perms::owner_all);
  const RuntimeFolder got = SessionRuntimeFolder(Env(run.string()));
  EXPECT_EQ(got.path, run.string());
  EXPECT_EQ(got.problem, "");
  // With a usable runtime folder the fallback is not even created.
  EXPECT_FALSE(fs::exists(root_ / "home" / ".cache"));
}

// XDG_RUNTIME_DIR unusable: the lock goes to the user's own folder in the cache, never to a
// shared place and never nowhere.
struct PassedOverCase {
  const char* name;
  // True where make gives a folder away with chown, which an ordinary user may not do; the test is
  // then skipped instead of failing.
  bool needsRoot;
  // A function, because the table is built without a fixture: root_ is known only once the test
  // runs.
  std::function<std::string(const fs::path& root)> make;  // gives XDG_RUNTIME_DIR
  const char* problem;                                    // after "XDG_RUNTIME_DIR: " and the path
};

// gtest finds this by argument-dependent lookup; without it, a failure would show the raw bytes of
// the struct.
void PrintTo(const PassedOverCase& c, std::ostream* os) { *os << c.name; }

class PassedOver : public RuntimeFolderTest, public testing::WithParamInterface<PassedOverCase> {};

TEST_P(PassedOver, FallsBackToAPrivateFolderInTheCache) {
  if (GetParam().needsRoot && ::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  const std::string runtimeDir = GetParam().make(root_);
  const RuntimeFolder got = SessionRuntimeFolder(Env(runtimeDir));
  EXPECT_EQ(got.path, Fallback().string());
  // No case creates the fallback, so the mode seen here is the one SessionRuntimeFolder gave it.
  EXPECT_EQ(Mode(Fallback()), fs::perms::owner_all);
  // An unset variable is nothing to report. One that is set but refused is named with its path and
  // the reason, although the fallback worked.
  if (runtimeDir.empty()) {
    EXPECT_EQ(got.problem, "");
  } else {
    EXPECT_EQ(got.problem, "XDG_RUNTIME_DIR: " + runtimeDir + GetParam().problem);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PassedOver,
    testing::Values(
        PassedOverCase{"Unset", false, [](const fs::path&) { return std::string(); }, ""},
        PassedOverCase{"Missing", false, [](const fs::path& root) { return (root / "fehlt").string(); },
                       ": No such file or directory"},
        PassedOverCase{
            "OpenToOthers", false,
            [](const fs::path& root) {
              // This is mode 0707: the group has no access, and access for others is enough for
              // the refusal.
              return MadeFolder(root / "run", fs::perms::owner_all | fs::perms::others_all).string();
            },
            " is open to other users (not mode 0700)"},
        PassedOverCase{"SymbolicLink", false,
                       [](const fs::path& root) {
                         // The target would pass by itself, being the user's own with mode 0700,
                         // so the refusal is due to the link.
                         fs::create_directory_symlink(MadeFolder(root / "run", fs::perms::owner_all),
                                                      root / "link");
                         return (root / "link").string();
                       },
                       " is a symbolic link"},
        PassedOverCase{"AnotherUsers", true,
                       [](const fs::path& root) {
                         const fs::path run = MadeFolder(root / "run", fs::perms::owner_all);
                         // EXPECT and not ASSERT, because a failing ASSERT returns without a
                         // value, which does not compile in a function that returns a string.
                         EXPECT_EQ(::chown(run.c_str(), kOtherUser, kOtherUser), 0);
                         return run.string();
                       },
                       " belongs to another user"}),
    [](const testing::TestParamInfo<PassedOverCase>& info) { return std::string(info.param.name); });

TEST_F(RuntimeFolderTest, OwnFallbackOpenToOthersIsNarrowed) {
  fs::create_directories(Fallback());
  // An open fallback of the user's own is narrowed from 0777 to 0700 and used, whereas an open
  // XDG_RUNTIME_DIR is passed over.
  fs::permissions(Fallback(), fs::perms::all);
  EXPECT_EQ(SessionRuntimeFolder(Env("")).path, Fallback().string());
  EXPECT_EQ(Mode(Fallback()), fs::perms::owner_all);
}

TEST_F(RuntimeFolderTest, CacheHomeIsHonoured) {
  // A given cache home takes the place of home/.cache, so no .cache level appears in the path
  // although a home is given too.
  const RuntimeFolder got =
      SessionRuntimeFolder({"", (root_ / "cache").string(), (root_ / "home").string(), "pc-07"});
  EXPECT_EQ(got.path, (root_ / "cache" / "quotamelder" / "pc-07").string());
}

// A fallback that is not the user's own is no place for the lock: there is none then, and
// the program does not run unguarded.
struct ForeignFallbackCase {
  const char* name;
  bool needsRoot;
  std::function<void(const fs::path& fallback, const fs::path& root)> make;
  const char* problem;  // after the fallback's path
};

void PrintTo(const ForeignFallbackCase& c, std::ostream* os) { *os << c.name; }

class ForeignFallback : public RuntimeFolderTest, public testing::WithParamInterface<ForeignFallbackCase> {};

TEST_P(ForeignFallback, GivesNone) {
  if (GetParam().needsRoot && ::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  // Stops one level above the fallback, because make puts a link or a foreign folder in its place
  // and creating the link would fail if something were there.
  fs::create_directories(Fallback().parent_path());
  // A failing ASSERT inside make ends just that function; the checks below still run.
  GetParam().make(Fallback(), root_);
  const RuntimeFolder got = SessionRuntimeFolder(Env(""));
  EXPECT_EQ(got.path, "");
  EXPECT_EQ(got.problem, Fallback().string() + GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignFallback,
    testing::Values(ForeignFallbackCase{"SymbolicLink", false,
                                        [](const fs::path& fallback, const fs::path& root) {
                                          fs::create_directory(root / "anderswo");
                                          fs::create_directory_symlink(root / "anderswo", fallback);
                                        },
                                        " is a symbolic link"},
                    ForeignFallbackCase{"AnotherUsers", true,
                                        [](const fs::path& fallback, const fs::path&) {
                                          // The mode is the right one, so the owner alone decides
                                          // the case.
                                          MadeFolder(fallback, fs::perms::owner_all);
                                          ASSERT_EQ(::chown(fallback.c_str(), kOtherUser, kOtherUser), 0);
                                        },
                                        " belongs to another user"}),
    [](const testing::TestParamInfo<ForeignFallbackCase>& info) { return std::string(info.param.name); });

TEST_F(RuntimeFolderTest, NoHomeAndNoRuntimeDirGivesNone) {
  // With the cache home and the home both empty, there is nothing to build a fallback from.
  const RuntimeFolder got = SessionRuntimeFolder({"", "", "", "pc-07"});
  EXPECT_EQ(got.path, "");
  EXPECT_EQ(got.problem, "neither XDG_RUNTIME_DIR nor HOME can be used");
}

TEST_F(RuntimeFolderTest, HostNameBecomesOneFolder) {
  // Each slash of the host name becomes an underscore while the dots stay. Left in, "a/../b" would
  // lead to quotamelder/b, the folder of a host named b.
  EXPECT_EQ(SessionRuntimeFolder({"", "", (root_ / "home").string(), "a/../b"}).path,
            (root_ / "home" / ".cache" / "quotamelder" / "a_.._b").string());
}

}  // namespace
}  // namespace qm
