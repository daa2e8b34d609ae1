// SPDX-License-Identifier: MIT
// Reads back a large data file of short lines and reports the time it took and how much the
// peak resident memory grew. The reader streams the file, so the growth must stay within a
// fixed budget whatever the file's size (16 MiB for 1 GiB).
//
//   readback_bench [--size-mib=N]     (default 64; --size-mib=1024 for the 1 GiB case)
//
// The file is written to a fresh temporary folder, which is removed afterwards. Exit code 0
// when the growth is within the budget, 1 when it is not, 2 when the run itself failed.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/edit_limit.h"
#include "datafile/datafile.h"

namespace {

constexpr long kBudgetKib = 16 * 1024;

long PeakRssKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // KiB on Linux
}

// Writes `size` bytes of comment and data lines, in pieces, so that making the file does not
// raise the peak itself. The last data line is "<size> , <size>".
bool WriteDataFile(const char* name, unsigned long long size) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  std::string piece;
  for (int i = 0; piece.size() < (1u << 20); ++i)
    piece += (i % 10 == 0) ? "; a comment line\r\n" : "12.5 , 12.5\r\n";
  const std::string tail = std::to_string(size) + " , " + std::to_string(size) + "\r\n";
  unsigned long long written = 0;
  bool ok = true;
  while (ok && written + tail.size() < size) {
    const auto n =
        static_cast<std::size_t>(std::min<unsigned long long>(piece.size(), size - tail.size() - written));
    ok = write(fd, piece.data(), n) == static_cast<ssize_t>(n);
    written += n;
  }
  // A piece cut short leaves an unfinished line; end it so that the tail is a line of its own.
  ok = ok && write(fd, "\r\n", 2) == 2 &&
       write(fd, tail.data(), tail.size()) == static_cast<ssize_t>(tail.size());
  return close(fd) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long long size_mib = 64;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--size-mib=", 11) == 0) {
      size_mib = std::strtoull(argv[i] + 11, nullptr, 10);
    } else {
      std::fprintf(stderr, "usage: %s [--size-mib=N]\n", argv[0]);
      return 2;
    }
  }
  const unsigned long long size = size_mib << 20;

  std::string folder = (std::filesystem::temp_directory_path() / "tarvik-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) {
    std::perror("temporary folder");
    return 2;
  }
  const bool written = WriteDataFile(datafile::kFileName, size);

  const long before = PeakRssKib();
  const auto start = std::chrono::steady_clock::now();
  const auto fields = written ? datafile::ReadBack(base::kEditMaxLength) : std::nullopt;
  const auto stop = std::chrono::steady_clock::now();
  const long after = PeakRssKib();

  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  const std::string expected = " " + std::to_string(size);
  if (!written || !fields || fields->second != expected) {
    std::fprintf(stderr, "the file was not written or not read back whole\n");
    return 2;
  }

  const double seconds = std::chrono::duration<double>(stop - start).count();
  const long growth = after - before;
  std::printf("read back %llu MiB in %.3f s (%.0f MiB/s)\n", size_mib, seconds,
              seconds > 0 ? static_cast<double>(size_mib) / seconds : 0.0);
  std::printf("peak RSS %ld KiB before, %ld KiB after: growth %ld KiB (budget %ld KiB)\n", before, after,
              growth, kBudgetKib);
  return growth <= kBudgetKib ? 0 : 1;
}
