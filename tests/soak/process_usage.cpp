/*
 * Reads a process's memory, descriptors and CPU time from its folder under /proc, afresh on each
 * call.
 */
#include "tests/soak/process_usage.h"

#include <dirent.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace qm::soak {

namespace {

std::string Proc(pid_t pid, const char* entry) { return "/proc/" + std::to_string(pid) + "/" + entry; }

}  // namespace

long ResidentKiB(pid_t pid) {
  std::ifstream status(Proc(pid, "status"));
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) != 0) continue;
    // from_chars does not skip blanks, so parsing starts at the first digit and stops after the
    // last: "VmRSS:   5120 kB" gives 5120.
    const std::size_t digits = line.find_first_of("0123456789");
    long kib = -1;
    if (digits != std::string::npos) std::from_chars(line.data() + digits, line.data() + line.size(), kib);
    return kib;
  }
  return -1;
}

int OpenDescriptors(pid_t pid) {
  DIR* dir = opendir(Proc(pid, "fd").c_str());
  if (dir == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(dir)) count += entry->d_name[0] != '.' ? 1 : 0;
  closedir(dir);
  return count;
}

double CpuSeconds(pid_t pid) {
  std::ifstream file(Proc(pid, "stat"));
  const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // utime and stime, the 14th and 15th fields, counted after the command name's parenthesis.
  std::size_t pos = stat.rfind(')');
  // The parenthesis ends field 2, so twelve steps lead to the blank before field 14. Searching
  // from the right copes with a command name that itself holds blanks or parentheses.
  for (int field = 2; field < 14 && pos != std::string::npos; ++field) pos = stat.find(' ', pos + 1);
  long ticks[2] = {0, 0};
  for (long& value : ticks) {
    if (pos == std::string::npos) break;
    const auto [end, error] = std::from_chars(stat.data() + pos + 1, stat.data() + stat.size(), value);
    pos = error == std::errc() ? static_cast<std::size_t>(end - stat.data()) : std::string::npos;
  }
  // Ticks become seconds: 250 + 50 at 100 ticks per second give 3.0.
  return static_cast<double>(ticks[0] + ticks[1]) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace qm::soak
