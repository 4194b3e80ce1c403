// The cost of one log line, with an empty log file and with one of 100 MB: a line must not
// cost more because the file has grown. The size limit is off, so the big file stays big.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "base/log.h"
#include "base/regional.h"

namespace {

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::string_view kLine = "Received: \r\n{POST /RPC2 HTTP/1.0}";

std::tm FixedNoon() {
  std::tm t{};
  t.tm_year = 2012 - 1900;
  t.tm_mon = 6;
  t.tm_mday = 30;
  t.tm_hour = 12;
  t.tm_min = 5;
  t.tm_sec = 9;
  return t;
}

// A log file of the given size made of stamped CR LF lines, as the program leaves it.
void FillLog(const std::string& path, std::size_t bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  const std::string line = "30.07.2012 14:05:09 Accept, Adresse: 127.0.0.1\r\n";
  std::string block;
  while (block.size() + line.size() <= 64 * 1024) block += line;
  for (std::size_t written = 0; written + block.size() <= bytes; written += block.size()) {
    std::fwrite(block.data(), 1, block.size(), file);
  }
  std::fclose(file);
}

void BM_LogLine(benchmark::State& state) {
  const std::size_t startSize = static_cast<std::size_t>(state.range(0)) * kMiB;
  const std::string path =
      (std::filesystem::temp_directory_path() / ("qm-bench-log-" + std::to_string(getpid()) + ".log"))
          .string();
  std::filesystem::remove(path);
  if (startSize > 0) FillLog(path, startSize);

  const qm::RegionalSettings regional = qm::RegionalSettings::German();
  qm::Log log(regional, &FixedNoon);
  log.Configure(false, path, 0);
  for (auto _ : state) log.LogMsg(kLine);

  state.counters["file_MiB"] =
      static_cast<double>(std::filesystem::file_size(path)) / static_cast<double>(kMiB);
  std::filesystem::remove(path);
}
// Argument: the size of the log file before the first line, in MiB.
BENCHMARK(BM_LogLine)->ArgName("start_MiB")->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
