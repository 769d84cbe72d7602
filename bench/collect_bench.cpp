// Collecting the names from a listing of 100,000 lines, against reading the same file with
// 512-byte read() calls alone: the listing reader's own cost on top of the reads.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "failure/string_space.h"
#include "mover/listing.h"
#include "mover/run_state.h"

namespace {

constexpr int kLines = 100000;

// A plain DIR listing in the current directory: every other file empty.
struct ListingFixture {
  ListingFixture() {
    char pattern[] = "/tmp/pell-bench-XXXXXX";
    directory = mkdtemp(pattern);
    std::filesystem::current_path(directory);
    std::ofstream out("DIR1.LST", std::ios::binary);
    out << " Volume in drive C has no label\r\n Directory of C:\\SRC\r\n\r\n";
    char line[64];
    for (int i = 0; i < kLines; ++i) {
      std::snprintf(line, sizeof line, "F%07d DAT %9d 12-22-26  12:08p\r\n", i, i % 2 ? 1234 : 0);
      out << line;
    }
    out << "   100000 file(s)   61700000 bytes\r\n";
  }
  ~ListingFixture() { std::filesystem::remove_all(directory); }
  std::filesystem::path directory;
};

ListingFixture& Fixture() {
  static ListingFixture fixture;
  return fixture;
}

void BM_CollectZeroByteNames(benchmark::State& bench) {
  Fixture();
  pell::RunState state;
  state.deliverable = pell::Deliverable{"PELLAXO", pell::ListingDialect::Plain};
  for (auto _ : bench) {
    pell::CollectZeroByteNames(state);
    benchmark::DoNotOptimize(state.name_table.size());
    // A real run collects once; give the string space back so that every pass starts alike.
    // Reading the names back is no part of collecting them, so it is not timed.
    bench.PauseTiming();
    for (size_t i = 0; i < state.name_table.size(); ++i) {
      pell::ReleaseStringSpace(state.name_table[i].name.size());
    }
    bench.ResumeTiming();
  }
  bench.counters["names"] = static_cast<double>(state.name_table.size());
}

void BM_Read512(benchmark::State& bench) {
  Fixture();
  char buffer[512];
  for (auto _ : bench) {
    int fd = open("DIR1.LST", O_RDONLY);
    size_t total = 0;
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) total += static_cast<size_t>(n);
    close(fd);
    benchmark::DoNotOptimize(total);
  }
}

}  // namespace

BENCHMARK(BM_CollectZeroByteNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read512)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
