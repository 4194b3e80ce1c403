/*
 * Drives the log file against real POSIX files: following a path whose file was moved or removed,
 * rotating to a single ".1" generation, mending a line cut short, and refusing paths that are not
 * the user's own regular file. A test configures a path and a limit in bytes, 0 meaning no
 * rotation, appends lines that bring their own CR LF, and compares the bytes on disk. The interval
 * given to the constructor bounds how long a moved file may go unnoticed; 0ms has the path
 * compared at every line. The complaint callback collects what would be reported. The Problem
 * cases check a path beforehand through LogFileProblem, without a LogFile.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/log_file.h"
#include "tests/support/file_contents.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::Line;
using test::Slurp;

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    dir_ = test::FreshTestFolder("qm_log_file_" + std::to_string(::getpid()) + "_",
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    path_ = dir_ / "q.log";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The suffix goes after the whole name, so q.log becomes q.log.1 and keeps its extension.
  fs::path Rotated() const { return fs::path(path_.string() + ".1"); }

  fs::path dir_;
  fs::path path_;
};

TEST_F(LogFileTest, RemovedFileIsFollowedAtTheNextLine) {
  // The interval stays at its default here: a removed file has to be noticed at the very next
  // line, whereas a moved one may wait until the path is next compared.
  LogFile file;
  file.Configure(path_.string(), 0);
  ASSERT_TRUE(file.Append("eins\r\n"));
  fs::remove(path_);
  ASSERT_TRUE(file.Append("zwei\r\n"));
  EXPECT_EQ(Slurp(path_), "zwei\r\n");
  // The file made in place of the removed one is private to its owner again.
  EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(LogFileTest, MovedFileIsFollowedWhenThePathIsNextCompared) {
  LogFile file(0ms);
  file.Configure(path_.string(), 0);
  ASSERT_TRUE(file.Append("eins\r\n"));
  fs::rename(path_, dir_ / "alt.log");
  ASSERT_TRUE(file.Append("zwei\r\n"));
  EXPECT_EQ(Slurp(dir_ / "alt.log"), "eins\r\n");
  EXPECT_EQ(Slurp(path_), "zwei\r\n");
}

TEST_F(LogFileTest, MoveIsNoticedWithinTheIntervalAndNothingIsLost) {
  LogFile file(50ms);
  file.Configure(path_.string(), 0);
  ASSERT_TRUE(file.Append("eins\r\n"));
  fs::rename(path_, dir_ / "alt.log");
  std::string moved = "eins\r\n";
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!fs::exists(path_) && std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(file.Append("weiter\r\n"));
    // The path comes back only when Append notices the move and makes a new file. As long as it is
    // missing, the line just written went to the moved file, so it is counted there.
    if (!fs::exists(path_)) moved += "weiter\r\n";
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(Slurp(dir_ / "alt.log"), moved) << "nothing lost in between";
  // The loop ends with the first line in the new file, so there is exactly one.
  EXPECT_EQ(Slurp(path_), "weiter\r\n");
}

TEST_F(LogFileTest, RotatesAtTheLimitKeepingOneOldGeneration) {
  LogFile file;
  file.Configure(path_.string(), 100);
  // The number is the length of the whole line with its line end, so the sums against the limit of
  // 100 are plain.
  const std::string a = Line('a', 40), b = Line('b', 40), c = Line('c', 40), d = Line('d', 40);
  const std::string e = Line('e', 40), big = Line('x', 150);
  // The limit is checked before writing: a and b make 80 bytes, c would make 120, so the file is
  // renamed first and c opens the new one.
  for (const std::string* line : {&a, &b, &c}) ASSERT_TRUE(file.Append(*line));
  EXPECT_EQ(Slurp(Rotated()), a + b);
  EXPECT_EQ(Slurp(path_), c);
  EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  for (const std::string* line : {&d, &e}) ASSERT_TRUE(file.Append(*line));
  EXPECT_EQ(Slurp(Rotated()), c + d) << "the older generation is replaced";
  EXPECT_EQ(Slurp(path_), e);

  // A line beyond the limit still goes whole into a file of its own.
  ASSERT_TRUE(file.Append(big));
  // The 150 bytes of big already exceed the limit, so the next line rotates again and big is left
  // alone in the old generation.
  ASSERT_TRUE(file.Append(a));
  EXPECT_EQ(Slurp(Rotated()), big);
  EXPECT_EQ(Slurp(path_), a);
}

// Three lines of 30 bytes make 90, so the fourth calls for a rotation. The first writer then still
// holds the renamed file. If it rotated once more instead of reopening the path, the single old
// generation would be replaced and the first three lines lost.
TEST_F(LogFileTest, TwoWritersOfOneFileRotateItOnceAndLoseNothing) {
  LogFile first;
  LogFile second;
  first.Configure(path_.string(), 100);
  second.Configure(path_.string(), 100);
  std::string lines[6];
  for (std::size_t i = 0; i < 6; ++i) lines[i] = Line(static_cast<char>('a' + i), 30);
  ASSERT_TRUE(first.Append(lines[0]));
  ASSERT_TRUE(second.Append(lines[1]));
  ASSERT_TRUE(first.Append(lines[2]));
  ASSERT_TRUE(second.Append(lines[3]));  // 120 bytes: the second writer rotates
  ASSERT_TRUE(first.Append(lines[4]));   // the first finds the new file and only reopens
  ASSERT_TRUE(second.Append(lines[5]));
  EXPECT_EQ(Slurp(Rotated()), lines[0] + lines[1] + lines[2]);
  EXPECT_EQ(Slurp(path_), lines[3] + lines[4] + lines[5]);
}

TEST_F(LogFileTest, WhileAnotherWriterRotatesTheLineGoesToTheOldFile) {
  LogFile file;
  file.Configure(path_.string(), 50);
  ASSERT_TRUE(file.Append(Line('a', 40)));
  // A lock taken with flock belongs to the open file and not to the process, so this second
  // descriptor stands in for another program that is just rotating.
  const int other = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  // 80 bytes are beyond the limit of 50, but the rotation is the other writer's. Append neither
  // waits for the lock nor drops the line: it exceeds the limit for once.
  ASSERT_TRUE(file.Append(Line('b', 40)));
  EXPECT_FALSE(fs::exists(Rotated()));
  EXPECT_EQ(Slurp(path_), Line('a', 40) + Line('b', 40));
  ::close(other);
  // Closing the descriptor gave the lock back, so this line does the overdue rotation and the old
  // generation holds 80 bytes.
  ASSERT_TRUE(file.Append(Line('c', 40)));
  EXPECT_EQ(Slurp(Rotated()), Line('a', 40) + Line('b', 40));
  EXPECT_EQ(Slurp(path_), Line('c', 40));
}

TEST_F(LogFileTest, FileThatCannotBeRenamedIsNotWrittenPastItsLimit) {
  LogFile file;
  file.Configure(path_.string(), 50);
  ASSERT_TRUE(file.Append(Line('a', 40)));
  fs::create_directories(Rotated() / "voll");  // a file cannot replace a folder that holds something
  // Unlike a rotation that another writer has in hand, a rename that fails costs the line: it is
  // refused, and the file keeps its 40 bytes.
  EXPECT_FALSE(file.Append(Line('b', 40)));
  EXPECT_EQ(Slurp(path_), Line('a', 40));
}

// A line cut short, as on a full disk: the file size limit of the process makes the kernel
// write only part of it.
struct ShortWriteCase {
  const char* name;
  std::size_t room;     // bytes the second line may take
  std::string written;  // what the file holds after the third line
};

void PrintTo(const ShortWriteCase& c, std::ostream* os) { *os << c.name; }

class ShortWrite : public LogFileTest, public ::testing::WithParamInterface<ShortWriteCase> {};

TEST_P(ShortWrite, EndsTheCutLineBeforeTheNextOne) {
  LogFile file;
  file.Configure(path_.string(), 0);
  ASSERT_TRUE(file.Append("eins\r\n"));

  // By default this signal ends the process when a write passes the file size limit. Ignored, the
  // write comes back short or fails, as on a full disk.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit tight = old;
  // The first line took 6 bytes. A room of 4 makes the limit 10, so only "zwei" of the second line
  // gets through.
  tight.rlim_cur = 6 + GetParam().room;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  // The result is kept and checked only after the limit and the signal handler are restored, since
  // the limit holds for every file the process writes, the test's own output included.
  const bool whole = file.Append("zwei zwei\r\n");
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(whole);
  ASSERT_TRUE(file.Append("drei\r\n"));
  EXPECT_EQ(Slurp(path_), GetParam().written);
}

// Only the missing part of the line end is owed. With no room nothing was written and nothing is
// added; after "zwei" a whole CR LF follows; with a room of 10 the CR is already there and only
// the LF is added.
INSTANTIATE_TEST_SUITE_P(Cases, ShortWrite,
                         ::testing::Values(ShortWriteCase{"NothingWritten", 0, "eins\r\ndrei\r\n"},
                                           ShortWriteCase{"CutInsideTheText", 4, "eins\r\nzwei\r\ndrei\r\n"},
                                           ShortWriteCase{"CutBetweenCrAndLf", 10,
                                                          "eins\r\nzwei zwei\r\ndrei\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Paths that are no regular file: each is skipped, and none may block the caller.
struct PathCase {
  const char* name;
  std::function<std::string(const fs::path& dir)> make;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class NotARegularFile : public LogFileTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(NotARegularFile, IsSkippedWithoutBlocking) {
  const std::string path = GetParam().make(dir_);
  LogFile file;
  file.Configure(path, 100);
  EXPECT_FALSE(file.Append(Line('a', 40)));
  // Together the two lines would be 120 bytes against a limit of 100, so a path wrongly taken for
  // a log file would also show up as a ".1" beside it.
  EXPECT_FALSE(file.Append(Line('b', 80)));
  EXPECT_FALSE(fs::exists(path + ".1"));
}

std::string Socket(const fs::path& dir) {
  const fs::path path = dir / "sock";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address is zeroed and at most its size less one is copied, so the path stays terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Binding makes the entry in the folder, and closing the socket leaves it there, so the path
  // remains a socket that nobody serves.
  static_cast<void>(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)));
  ::close(fd);
  return path.string();
}

// Opening a FIFO for writing normally waits for a reader. /dev/null would accept every byte, so
// there the refusal has to come from the kind of file and not from a failed write.
INSTANTIATE_TEST_SUITE_P(
    Paths, NotARegularFile,
    ::testing::Values(PathCase{"Folder", [](const fs::path& dir) { return dir.string(); }},
                      PathCase{"FifoWithoutReader",
                               [](const fs::path& dir) {
                                 const fs::path fifo = dir / "fifo";
                                 ::mkfifo(fifo.c_str(), 0600);
                                 return fifo.string();
                               }},
                      PathCase{"UnixSocket", Socket},
                      PathCase{"Device", [](const fs::path&) { return std::string("/dev/null"); }},
                      PathCase{"InAMissingFolder",
                               [](const fs::path& dir) { return (dir / "fehlt" / "q.log").string(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// What another user or a link at the path gets: nothing written, the file left as it was,
// and one complaint for the whole spell, however many lines try.
constexpr uid_t kOtherUser = 65534;  // Debian's nobody

struct LeftAloneCase {
  const char* name;
  // The exact text that Trouble gives and that ends the complaint.
  const char* reason;
  bool needsRoot;  // to give a file to another user
  std::function<void(const fs::path& path, const fs::path& target)> make;
};

void PrintTo(const LeftAloneCase& c, std::ostream* os) { *os << c.name; }

class LeftAlone : public LogFileTest, public ::testing::WithParamInterface<LeftAloneCase> {};

TEST_P(LeftAlone, WithOneComplaintUntilALineIsWrittenAgain) {
  if (GetParam().needsRoot && ::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const fs::path target = dir_ / "fremd.txt";
  std::ofstream(target, std::ios::binary) << "fremd\n";
  GetParam().make(path_, target);
  std::vector<std::string> complaints;
  // With 0ms the path is looked at for every line, so the changes made further down take effect at
  // once.
  LogFile file(0ms, [&complaints](const std::string& text) { complaints.push_back(text); });
  file.Configure(path_.string(), 0);
  EXPECT_FALSE(file.Append("eins\r\n"));
  EXPECT_FALSE(file.Append("zwei\r\n"));
  EXPECT_EQ(Slurp(target), "fremd\n");
  // Behind a link there is either the target, compared above, or nothing. Only the other user's
  // file is a copy that has to be read by itself.
  if (!fs::is_symlink(path_)) {
    EXPECT_EQ(Slurp(path_), "fremd\n");
  }
  EXPECT_EQ(complaints,
            std::vector<std::string>{"log file " + path_.string() + " is not written: " + GetParam().reason});
  EXPECT_EQ(file.Trouble(), GetParam().reason);

  // Cleared by hand: the log goes on, and a later spell is said again.
  fs::remove(path_);
  // A line that gets through ends the spell: Trouble is empty again, and the next refusal counts
  // as new, which makes the second complaint below.
  EXPECT_TRUE(file.Append("drei\r\n"));
  EXPECT_EQ(file.Trouble(), "");
  EXPECT_EQ(Slurp(path_), "drei\r\n");
  fs::remove(path_);
  GetParam().make(path_, target);
  EXPECT_FALSE(file.Append("vier\r\n"));
  EXPECT_EQ(complaints.size(), 2U);
  EXPECT_EQ(Slurp(target), "fremd\n");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LeftAlone,
    ::testing::Values(LeftAloneCase{"SymbolicLinkToAFile", "it is a symbolic link", false,
                                    [](const fs::path& path, const fs::path& target) {
                                      fs::create_symlink(target, path);
                                    }},
                      LeftAloneCase{"DanglingSymbolicLink", "it is a symbolic link", false,
                                    [](const fs::path& path, const fs::path&) {
                                      // The link names a file that does not exist, so an open that
                                      // follows links and creates files would make one there.
                                      fs::create_symlink(path.string() + ".neu", path);
                                    }},
                      LeftAloneCase{"AnotherUsersFile", "it belongs to another user", true,
                                    [](const fs::path& path, const fs::path& target) {
                                      fs::copy_file(target, path);
                                      // Everybody may write to the file, so the refusal can only
                                      // rest on its owner. The mode is set before the file is
                                      // given away.
                                      fs::permissions(path, fs::perms::all);
                                      ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0);
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the file is already open when the link appears, so the refusal has to come on reopening.
// The line goes neither through the link nor into the moved file.
TEST_F(LogFileTest, LinkPutInTheOpenFilesPlaceIsNotFollowed) {
  const fs::path target = dir_ / "fremd.txt";
  std::ofstream(target, std::ios::binary) << "fremd\n";
  LogFile file(0ms, [](const std::string&) {});
  file.Configure(path_.string(), 0);
  ASSERT_TRUE(file.Append("eins\r\n"));
  fs::rename(path_, dir_ / "alt.log");
  fs::create_symlink(target, path_);
  EXPECT_FALSE(file.Append("zwei\r\n"));
  EXPECT_EQ(Slurp(target), "fremd\n");
  EXPECT_EQ(Slurp(dir_ / "alt.log"), "eins\r\n");
}

TEST_F(LogFileTest, MissingFolderIsSaidOnce) {
  std::vector<std::string> complaints;
  LogFile file(0ms, [&complaints](const std::string& text) { complaints.push_back(text); });
  const std::string path = (dir_ / "fehlt" / "q.log").string();
  file.Configure(path, 0);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(file.Append("eins\r\n"));
  // When opening fails, the reason is the system's own error text.
  EXPECT_EQ(complaints,
            std::vector<std::string>{"log file " + path + " is not written: No such file or directory"});
}

// The administrator's check of a log path, against real files.
struct ProblemCase {
  const char* name;
  bool needsRoot;
  bool needsNonRoot;  // root may write anywhere
  // Makes what the case needs below dir and gives the path to check and the expected text.
  std::function<std::pair<std::string, std::string>(const fs::path& dir)> make;
};

void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.name; }

class Problem : public LogFileTest, public ::testing::WithParamInterface<ProblemCase> {};

TEST_P(Problem, IsNamed) {
  if (GetParam().needsRoot && ::geteuid() != 0) GTEST_SKIP() << "needs root";
  if (GetParam().needsNonRoot && ::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  const auto [path, expected] = GetParam().make(dir_);
  // The second argument is the program's state folder, which does not exist beforehand. An empty
  // text means that the path can be used.
  EXPECT_EQ(LogFileProblem(path, (dir_ / "state").string()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Problem,
    ::testing::Values(
        ProblemCase{"OwnFile", false, false,
                    [](const fs::path& dir) {
                      std::ofstream(dir / "q.log") << "x";
                      return std::pair{(dir / "q.log").string(), std::string()};
                    }},
        ProblemCase{"FileStillToBeMade", false, false,
                    [](const fs::path& dir) {
                      const fs::path log = dir / "q.log";  // not made here: the log file makes it
                      return std::pair{log.string(), std::string()};
                    }},
        ProblemCase{"MissingFolder", false, false,
                    [](const fs::path& dir) {
                      // Only the last missing folder is named, and it is not made, as it lies
                      // outside the state folder.
                      return std::pair{(dir / "fehlt" / "q.log").string(),
                                       "the folder " + (dir / "fehlt").string() + " does not exist"};
                    }},
        ProblemCase{"MissingStateFolderIsMade", false, false,
                    [](const fs::path& dir) {
                      // Neither state nor logs exists yet. Below the state folder that is no
                      // problem, unlike the missing folder in the case before.
                      return std::pair{(dir / "state" / "logs" / "q.log").string(), std::string()};
                    }},
        ProblemCase{"SymbolicLink", false, false,
                    [](const fs::path& dir) {
                      // The link's target does not exist; being a link is enough to be refused.
                      fs::create_symlink(dir / "anderswo", dir / "q.log");
                      return std::pair{(dir / "q.log").string(), std::string("it is a symbolic link")};
                    }},
        ProblemCase{"Folder", false, false,
                    [](const fs::path& dir) {
                      return std::pair{dir.string(), std::string("it is no regular file")};
                    }},
        ProblemCase{"AnotherUsersFile", true, false,
                    [](const fs::path& dir) {
                      std::ofstream(dir / "q.log") << "x";
                      EXPECT_EQ(::chown((dir / "q.log").c_str(), kOtherUser, kOtherUser), 0);
                      return std::pair{(dir / "q.log").string(), std::string("it belongs to another user")};
                    }},
        ProblemCase{"FolderWithoutWriteAccess", false, true,
                    [](const fs::path& dir) {
                      fs::create_directory(dir / "zu");
                      // The folder can be read and entered but not written to. It stays empty, so
                      // TearDown can still remove it.
                      fs::permissions(dir / "zu", fs::perms::owner_read | fs::perms::owner_exec);
                      return std::pair{
                          (dir / "zu" / "q.log").string(),
                          "it cannot be made in " + (dir / "zu").string() + ": Permission denied"};
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogFileTest, FifoWithAReaderGetsNothing) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  // Opened without blocking, the reading end does not wait for a writer. With a reader present,
  // even a non-blocking open for writing would succeed, so only a look at the kind of file keeps
  // the line out.
  const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  LogFile file;
  file.Configure(path_.string(), 0);
  EXPECT_FALSE(file.Append("eins\r\n"));
  char byte = 0;
  // 0 means that no writer has the FIFO open, -1 that nothing is there to read; 1 would be a byte
  // of the log.
  EXPECT_LE(::read(reader, &byte, 1), 0);
  ::close(reader);
}

TEST_F(LogFileTest, RegularFileReplacedByAFifoIsLeftAlone) {
  LogFile file;
  file.Configure(path_.string(), 0);
  ASSERT_TRUE(file.Append("eins\r\n"));
  fs::remove(path_);
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  // The removal is noticed at this line, and the FIFO now at the path must be refused when it is
  // reopened. No reader exists, so a blocking open would hang the test.
  EXPECT_FALSE(file.Append("zwei\r\n"));
}

}  // namespace
}  // namespace qm
