// SPDX-License-Identifier: MIT
#include "base/posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace base {

// These helpers share no state and report ordinary failure in their result, not by throwing.
// AwaitReady works out the time left on each turn, so a signal does not restart the wait. Rounding
// up keeps 0.4 ms from becoming a poll of 0, and the clamp keeps a passed deadline from turning
// negative, which poll takes as no limit.
Readiness AwaitReady(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd entry{fd, events, 0};
    const int ready =
        poll(&entry, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    // Also reached on an error or hang-up, which the caller's next call on the descriptor then
    // meets.
    if (ready > 0) return Readiness::kReady;
    if (ready == 0) return Readiness::kTimedOut;
    if (errno != EINTR) return Readiness::kFailed;
  }
}

std::optional<std::string> ReadLinkAt(int dir_fd, const char* name) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlinkat(dir_fd, name, buffer.data(), buffer.size());
    if (n < 0) return std::nullopt;
    // A text that fills the buffer may have been cut: read it again into a larger one.
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<std::string> NonEmptyEnv(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

std::optional<sockaddr_un> UnixSocketAddress(std::string_view path) {
  sockaddr_un address{};
  // The zeroed address supplies the ending zero byte, so a path must leave room for it.
  if (path.empty() || path.size() >= sizeof address.sun_path) return std::nullopt;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  return address;
}

}  // namespace base
