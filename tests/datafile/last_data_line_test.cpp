// SPDX-License-Identifier: MIT
// The reader of the last data line on a stream that never ends a line.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "datafile/data_file_test.h"
#include "datafile/last_data_line.h"

namespace {

using namespace datafile_test;

// A field of /proc/self/status in KiB ("VmHWM": the peak resident size).
long StatusKiB(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  return -1;
}

// The reader keeps a cut of the line, not the line: a gigabyte without a line end costs it
// no more memory than a short line.
TEST(LastDataLine, AGigabyteLineCostsNoMemory) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  std::thread writer([fd = pipe_fds[1]] {
    const std::string piece(kMiB, '7');
    for (int i = 0; i < 1024; ++i)
      if (::write(fd, piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) break;
    ::close(fd);
  });
  // Peak memory from here on: writing 5 resets the peak to the current size.
  std::ofstream("/proc/self/clear_refs") << "5";  // the stream closes at the end of the line
  const long before = StatusKiB("VmHWM");

  const auto fields = datafile::ReadLastDataLine(pipe_fds[0], UINT64_MAX, 100);

  const long growth = StatusKiB("VmHWM") - before;
  writer.join();
  ::close(pipe_fds[0]);
  ExpectFields(fields, F("", std::string(100, '7')));
  EXPECT_LT(growth, 16 * 1024) << "KiB of peak memory growth";
}

}  // namespace
