// Loopback load driver: "nop" calls framed like the print server's (header and body in two
// sends, Nagle off) from one or more concurrent clients, against the program and reference
// servers in interleaved rounds, so that all of them see the same machine. Prints the calls
// answered per second, p50, p99 and the slowest of them per target, the calls lost, and the
// first target's figures relative to each other's.
//
//   load_driver [--seconds S] [--rounds R] [--clients N] [--timeout MS]
//               [--refused-flood ADDRESSES] [--flood-clients N] [--stuck N]
//               NAME=PORT[,PID] [NAME=PORT[,PID]...]
//
// --clients N         N clients at 127.0.0.1, each making one call after the other
// --refused-flood A   meanwhile A addresses the program refuses (127.0.0.2 and up), with
//                     --flood-clients peers each (32), connect again and again
// --stuck N           meanwhile N silent and N trickling peers (one byte a second) at
//                     127.0.0.1 hold connections that never complete a request
// A call without the right reply within --timeout (2000 ms) counts as lost. Targets whose
// name begins with "quotamelder" must answer with the exact "nop" reply. With a PID, the
// server's own CPU time per answered call is shown too (on a busy machine a steadier figure
// than the wall clock; not with peers beside the calls), and for the program its resident
// memory and open descriptors before and after the run.
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/soak/background_peers.h"
#include "tests/soak/loopback_peer.h"
#include "tests/soak/process_usage.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Target {
  std::string name;
  std::uint16_t port = 0;
  long pid = 0;
  std::vector<double> latencyUs;
  double seconds = 0;
  std::size_t lost = 0;
};

struct Options {
  double seconds = 5;
  std::size_t rounds = 10;
  unsigned clients = 1;
  std::chrono::milliseconds timeout{2000};
  int floodAddresses = 0;
  int floodClients = 32;
  int stuck = 0;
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

bool ParseTarget(std::string_view arg, Options& options) {
  const std::size_t eq = arg.find('=');
  if (eq == std::string_view::npos || eq == 0) return false;
  Target target;
  target.name = std::string(arg.substr(0, eq));
  const std::string_view address = arg.substr(eq + 1);
  const std::size_t comma = address.find(',');
  if (!ParseNumber(address.substr(0, comma), target.port)) return false;
  if (comma != std::string_view::npos && !ParseNumber(address.substr(comma + 1), target.pid)) return false;
  options.targets.push_back(std::move(target));
  return true;
}

bool ParseOptions(int argc, char* argv[], Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    const std::string_view value = hasValue ? argv[i + 1] : "";
    long timeoutMs = 0;
    bool ok = true;
    if (arg == "--seconds" && hasValue) {
      ok = ParseNumber(value, options.seconds);
    } else if (arg == "--rounds" && hasValue) {
      ok = ParseNumber(value, options.rounds);
    } else if (arg == "--clients" && hasValue) {
      ok = ParseNumber(value, options.clients);
    } else if (arg == "--timeout" && hasValue) {
      ok = ParseNumber(value, timeoutMs);
      options.timeout = std::chrono::milliseconds(timeoutMs);
    } else if (arg == "--refused-flood" && hasValue) {
      ok = ParseNumber(value, options.floodAddresses);
    } else if (arg == "--flood-clients" && hasValue) {
      ok = ParseNumber(value, options.floodClients);
    } else if (arg == "--stuck" && hasValue) {
      ok = ParseNumber(value, options.stuck);
    } else {
      if (!ParseTarget(arg, options)) return false;
      continue;
    }
    if (!ok) return false;
    ++i;
  }
  return !options.targets.empty() && options.rounds > 0 && options.seconds > 0 && options.clients > 0 &&
         options.timeout.count() > 0;
}

bool GoodReply(const std::string& reply, bool exact) {
  if (exact) return reply == qm::soak::NopReply();
  return reply.rfind("HTTP/1.0 200 OK\r\n", 0) == 0 &&
         reply.find("<boolean>1</boolean>") != std::string::npos;
}

// The peers of the scenario, against one target for the length of its turn.
struct Scenario {
  Scenario(const Options& options, std::uint16_t port) {
    if (options.floodAddresses > 0) {
      flood = std::make_unique<qm::soak::RefusedFlood>(port, options.floodAddresses, options.floodClients);
    }
    if (options.stuck > 0) {
      stuck = std::make_unique<qm::soak::StuckPeers>(port, options.stuck, options.stuck);
      const auto deadline = Clock::now() + 30s;
      while (!stuck->AllConnected() && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
    }
  }
  std::unique_ptr<qm::soak::RefusedFlood> flood;
  std::unique_ptr<qm::soak::StuckPeers> stuck;
};

// options.clients clients, each calling until the turn is over.
void Run(Target& target, const Options& options, std::chrono::duration<double> length, bool record) {
  const bool exact = target.name.rfind("quotamelder", 0) == 0;
  const Scenario scenario(options, target.port);
  std::mutex lock;
  std::vector<std::thread> clients;
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(length);
  for (unsigned c = 0; c < options.clients; ++c) {
    clients.emplace_back([&] {
      std::vector<double> latencyUs;
      std::size_t lost = 0;
      while (Clock::now() < end) {
        const auto before = Clock::now();
        const std::string reply = qm::soak::CallNop(target.port, options.timeout);
        const auto after = Clock::now();
        if (!GoodReply(reply, exact)) {
          ++lost;
          continue;
        }
        latencyUs.push_back(std::chrono::duration<double, std::micro>(after - before).count());
      }
      if (!record) return;
      const std::lock_guard<std::mutex> guard(lock);
      target.latencyUs.insert(target.latencyUs.end(), latencyUs.begin(), latencyUs.end());
      target.lost += lost;
    });
  }
  for (std::thread& client : clients) client.join();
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
  if (pid <= 0) return {};
  const auto id = static_cast<pid_t>(pid);
  return {qm::soak::ResidentKiB(id), qm::soak::OpenDescriptors(id), qm::soak::CpuSeconds(id)};
}

}  // namespace

int main(int argc, char* argv[]) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(
        "usage: load_driver [--seconds S] [--rounds R] [--clients N] [--timeout MS] [--refused-flood A]\n"
        "                   [--flood-clients N] [--stuck N] NAME=PORT[,PID] [NAME=PORT[,PID]...]\n",
        stderr);
    return 2;
  }
  const std::size_t count = options.targets.size();
  const std::chrono::duration<double> turn(options.seconds / static_cast<double>(options.rounds));
  for (Target& target : options.targets)
    Run(target, options, std::min(turn, std::chrono::duration<double>(0.2)), false);

  std::vector<Usage> before;
  for (const Target& target : options.targets) before.push_back(ReadUsage(target.pid));
  for (std::size_t round = 0; round < options.rounds; ++round) {
    // A different target goes first in each round, so none profits from its place.
    for (std::size_t k = 0; k < count; ++k) Run(options.targets[(round + k) % count], options, turn, true);
  }
  std::vector<Usage> after;
  for (const Target& target : options.targets) after.push_back(ReadUsage(target.pid));

  std::fputs("target                 calls/s   p50 us   p99 us   max ms    lost  server CPU us/call\n",
             stdout);
  const bool background = options.floodAddresses > 0 || options.stuck > 0;
  std::vector<double> rates, medians, worst, cpu;
  for (std::size_t k = 0; k < count; ++k) {
    const Target& target = options.targets[k];
    const double served = static_cast<double>(target.latencyUs.size());
    rates.push_back(served / target.seconds);
    medians.push_back(Percentile(target.latencyUs, 0.5));
    worst.push_back(Percentile(target.latencyUs, 1.0));
    // With peers of its own beside the calls, the server's time is not the calls' alone.
    cpu.push_back(target.pid > 0 && served > 0 && !background
                      ? (after[k].cpuSeconds - before[k].cpuSeconds) * 1e6 / served
                      : 0);
    std::string name = target.name;
    name.resize(18, ' ');
    std::fputs(
        (name + Padded(Fixed(rates[k], 0), 12) + Padded(Fixed(medians[k], 1), 9) +
         Padded(Fixed(Percentile(target.latencyUs, 0.99), 1), 9) + Padded(Fixed(worst[k] / 1000, 1), 9) +
         Padded(std::to_string(target.lost), 8) + Padded(cpu[k] > 0 ? Fixed(cpu[k], 1) : "-", 20) + "\n")
            .c_str(),
        stdout);
  }
  for (std::size_t k = 1; k < count; ++k) {
    // A target that answered nothing has no figures to compare with.
    if (rates[0] <= 0 || rates[k] <= 0) continue;
    std::string line = options.targets[0].name + " against " + options.targets[k].name + ": throughput x" +
                       Fixed(rates[0] / rates[k], 2) + ", p50 latency x" + Fixed(medians[0] / medians[k], 2);
    if (cpu[0] > 0 && cpu[k] > 0) line += ", server CPU per call x" + Fixed(cpu[0] / cpu[k], 2);
    std::fputs((line + "\n").c_str(), stdout);
  }
  for (std::size_t k = 0; k < count; ++k) {
    if (options.targets[k].pid <= 0 || options.targets[k].name.rfind("quotamelder", 0) != 0) continue;
    std::fputs((options.targets[k].name + " RSS KiB " + std::to_string(before[k].rssKiB) + " -> " +
                std::to_string(after[k].rssKiB) + ", descriptors " + std::to_string(before[k].descriptors) +
                " -> " + std::to_string(after[k].descriptors) + "\n")
                   .c_str(),
               stdout);
  }
  return 0;
}
