// Loopback load driver: N sequential "nop" calls, framed like the print server (header and
// body in two sends, Nagle off), against the program and reference servers in interleaved
// rounds, so that all of them see the same machine. Prints calls per second, p50 and p99
// latency per target and the first target's figures relative to each other's.
//
//   load_driver [--calls N] [--rounds R] [--warmup W] NAME=PORT[,PID] [NAME=PORT[,PID]...]
//
// The first target is the one measured; its replies must be the exact "nop" reply. With a
// PID, the server's own CPU time per call is shown too (on a busy machine a steadier figure
// than the wall clock), and for the first target its resident memory and open descriptors
// before and after the run.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/soak/loopback_peer.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Target {
  std::string name;
  std::uint16_t port = 0;
  long pid = 0;
  double cpuSeconds = 0;
  std::vector<double> latencyUs;
  double seconds = 0;
  std::size_t errors = 0;
};

struct Options {
  std::size_t calls = 20000;
  std::size_t rounds = 20;
  std::size_t warmup = 500;
  std::vector<Target> targets;
};

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

std::string Fixed(double value, int decimals) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
  return std::string(text, end);
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

bool ParseOptions(int argc, char* argv[], Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--calls" && hasValue) {
      if (!ParseNumber(argv[++i], options.calls)) return false;
    } else if (arg == "--rounds" && hasValue) {
      if (!ParseNumber(argv[++i], options.rounds)) return false;
    } else if (arg == "--warmup" && hasValue) {
      if (!ParseNumber(argv[++i], options.warmup)) return false;
    } else if (const std::size_t eq = arg.find('='); eq != std::string_view::npos && eq > 0) {
      Target target;
      target.name = std::string(arg.substr(0, eq));
      const std::string_view address = arg.substr(eq + 1);
      const std::size_t comma = address.find(',');
      if (!ParseNumber(address.substr(0, comma), target.port)) return false;
      if (comma != std::string_view::npos && !ParseNumber(address.substr(comma + 1), target.pid)) return false;
      options.targets.push_back(std::move(target));
    } else {
      return false;
    }
  }
  return !options.targets.empty() && options.rounds > 0 && options.calls >= options.rounds;
}

bool GoodReply(const std::string& reply, bool exact) {
  if (exact) return reply == qm::soak::NopReply();
  return reply.rfind("HTTP/1.0 200 OK\r\n", 0) == 0 && reply.find("<boolean>1</boolean>") != std::string::npos;
}

void Run(Target& target, std::size_t calls, bool exact, bool record) {
  const auto start = Clock::now();
  for (std::size_t i = 0; i < calls; ++i) {
    const auto before = Clock::now();
    const std::string reply = qm::soak::CallNop(target.port);
    const auto after = Clock::now();
    if (!record) continue;
    if (!GoodReply(reply, exact)) ++target.errors;
    target.latencyUs.push_back(std::chrono::duration<double, std::micro>(after - before).count());
  }
  if (record) target.seconds += std::chrono::duration<double>(Clock::now() - start).count();
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  const auto rank = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(rank), values.end());
  return values[rank];
}

struct Usage {
  long rssKiB = -1;
  int descriptors = -1;
  double cpuSeconds = 0;
};

Usage ReadUsage(long pid) {
  Usage usage;
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream status(proc + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) != 0) continue;
    const std::size_t digits = line.find_first_of("0123456789");
    if (digits != std::string::npos) std::from_chars(line.data() + digits, line.data() + line.size(), usage.rssKiB);
  }
  // utime and stime, the 14th and 15th fields, counted after the command name's parenthesis.
  std::ifstream statFile(proc + "/stat");
  std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
  std::size_t pos = stat.rfind(')');
  for (int field = 2; field < 14 && pos != std::string::npos; ++field) pos = stat.find(' ', pos + 1);
  long ticks[2] = {0, 0};
  for (long& value : ticks) {
    if (pos == std::string::npos) break;
    const char* begin = stat.data() + pos + 1;
    const auto [end, error] = std::from_chars(begin, stat.data() + stat.size(), value);
    pos = error == std::errc() ? static_cast<std::size_t>(end - stat.data()) : std::string::npos;
  }
  usage.cpuSeconds = static_cast<double>(ticks[0] + ticks[1]) / static_cast<double>(sysconf(_SC_CLK_TCK));
  if (DIR* dir = opendir((proc + "/fd").c_str())) {
    usage.descriptors = 0;
    while (const dirent* entry = readdir(dir)) usage.descriptors += entry->d_name[0] != '.' ? 1 : 0;
    closedir(dir);
  }
  return usage;
}

}  // namespace

int main(int argc, char* argv[]) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs("usage: load_driver [--calls N] [--rounds R] [--warmup W] [--pid PID] NAME=PORT [NAME=PORT...]\n",
                stderr);
    return 2;
  }
  for (Target& target : options.targets) Run(target, options.warmup, false, false);
  std::vector<Usage> before;
  for (const Target& target : options.targets) before.push_back(target.pid > 0 ? ReadUsage(target.pid) : Usage{});

  const std::size_t perRound = options.calls / options.rounds;
  const std::size_t count = options.targets.size();
  for (std::size_t round = 0; round < options.rounds; ++round) {
    // A different target goes first in each round, so none profits from its place.
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t index = (round + k) % count;
      Run(options.targets[index], perRound, index == 0, true);
    }
  }

  std::vector<Usage> after;
  for (const Target& target : options.targets) after.push_back(target.pid > 0 ? ReadUsage(target.pid) : Usage{});

  std::fputs("target               calls/s   p50 us   p99 us  server CPU us/call  errors\n", stdout);
  std::size_t errors = 0;
  std::vector<double> rates, medians, cpu;
  for (std::size_t k = 0; k < count; ++k) {
    const Target& target = options.targets[k];
    const double calls = static_cast<double>(target.latencyUs.size());
    rates.push_back(calls / target.seconds);
    medians.push_back(Percentile(target.latencyUs, 0.5));
    cpu.push_back(target.pid > 0 ? (after[k].cpuSeconds - before[k].cpuSeconds) * 1e6 / calls : 0);
    errors += target.errors;
    std::string name = target.name;
    name.resize(16, ' ');
    std::fputs((name + Padded(Fixed(rates[k], 0), 12) + Padded(Fixed(medians[k], 1), 9) +
                Padded(Fixed(Percentile(target.latencyUs, 0.99), 1), 9) +
                Padded(target.pid > 0 ? Fixed(cpu[k], 1) : "-", 20) + Padded(std::to_string(target.errors), 8) + "\n")
                   .c_str(),
               stdout);
  }
  for (std::size_t k = 1; k < count; ++k) {
    std::string line = options.targets[0].name + " against " + options.targets[k].name +
                       ": throughput x" + Fixed(rates[0] / rates[k], 2) + ", p50 latency x" +
                       Fixed(medians[0] / medians[k], 2);
    if (cpu[0] > 0 && cpu[k] > 0) line += ", server CPU per call x" + Fixed(cpu[0] / cpu[k], 2);
    std::fputs((line + "\n").c_str(), stdout);
  }
  if (options.targets[0].pid > 0) {
    std::fputs((options.targets[0].name + " RSS KiB " + std::to_string(before[0].rssKiB) + " -> " +
                std::to_string(after[0].rssKiB) + ", descriptors " + std::to_string(before[0].descriptors) +
                " -> " + std::to_string(after[0].descriptors) + "\n")
                   .c_str(),
               stdout);
  }
  return errors == 0 ? 0 : 1;
}
