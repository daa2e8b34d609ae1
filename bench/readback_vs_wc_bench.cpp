// SPDX-License-Identifier: MIT
// Read Back of a large data file against `wc -l` over the very same file, both from the page
// cache. The file (1 GiB unless TARVIK_BENCH_FILE_MIB says otherwise) has short data lines
// with a comment line every tenth line, as readback_bench writes it, and is made once in a
// fresh temporary folder that is removed at the end. Peak memory growth of Read Back is the
// counter peak_growth_KiB (the growth of this process's peak resident set over the first
// Read Back); readback_bench checks it against its budget on its own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/edit_limit.h"
#include "datafile/datafile.h"

extern char** environ;

namespace {

std::string folder;  // the temporary folder, the current folder while the benchmarks run

long PeakRssKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

bool WriteDataFile(unsigned long long size) {
  const int fd = open(datafile::kFileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  std::string piece;
  for (int i = 0; piece.size() < (1u << 20); ++i)
    piece += (i % 10 == 0) ? "; a comment line\r\n" : "12.5 , 12.5\r\n";
  unsigned long long written = 0;
  bool ok = true;
  while (ok && written < size) {
    const auto n = static_cast<std::size_t>(std::min<unsigned long long>(piece.size(), size - written));
    ok = write(fd, piece.data(), n) == static_cast<ssize_t>(n);
    written += n;
  }
  return close(fd) == 0 && ok;
}

void BM_ReadBack(benchmark::State& state) {
  const long before = PeakRssKib();
  for (auto _ : state) {
    // Not const: newer Google Benchmark deprecates DoNotOptimize of a const reference.
    auto fields = datafile::ReadBack(base::kEditMaxLength);
    if (!fields) state.SkipWithError("the data file was not read back");
    benchmark::DoNotOptimize(fields);
  }
  state.counters["peak_growth_KiB"] = static_cast<double>(PeakRssKib() - before);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(datafile::kFileName)));
}

void BM_wc_l(benchmark::State& state) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char wc[] = "wc";
  char lines[] = "-l";
  std::string name = datafile::kFileName;
  char* argv[] = {wc, lines, name.data(), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "wc", &actions, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("wc -l failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(datafile::kFileName)));
}

}  // namespace

BENCHMARK(BM_ReadBack)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_wc_l)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const char* mib = std::getenv("TARVIK_BENCH_FILE_MIB");
  const unsigned long long size = (mib != nullptr ? std::strtoull(mib, nullptr, 10) : 1024ull) << 20;
  folder = (std::filesystem::temp_directory_path() / "tarvik-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0 || !WriteDataFile(size)) {
    std::perror("making the data file");
    return 2;
  }
  // Both read from the page cache: one untimed pass brings the file in.
  datafile::ReadBack(base::kEditMaxLength);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
