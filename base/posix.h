// SPDX-License-Identifier: MIT
// Small chores of talking to the system, written once for the whole program: a file
// descriptor that closes itself, the retry of a call that a signal interrupted, the text of
// a symbolic link, an environment variable, the address of a unix socket, and the split of
// a path into its folder and its last part. No Qt here.
#pragma once

#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace base {

// Owns a file descriptor and closes it when it goes out of scope.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes the descriptor held (if any) and takes `fd`.
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now and tells whether the close succeeded: a delayed write error shows here.
  bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_ = -1;
};

// Calls `call` again for as long as it fails with EINTR; its last result.
template <typename Call>
auto RetryOnEintr(Call&& call) {
  for (;;) {
    auto result = call();
    if (!(result < 0 && errno == EINTR)) return result;
  }
}

// How a wait for a descriptor ended.
enum class Readiness { kReady, kTimedOut, kFailed };

// Waits until `fd` is ready for `events` (POLLIN, POLLOUT) or `deadline` passes, whatever
// signals come meanwhile; once the deadline has passed it still looks once without waiting.
Readiness AwaitReady(int fd, short events, std::chrono::steady_clock::time_point deadline);

// The text of the symbolic link `name`, relative to the open folder `dir_fd` (AT_FDCWD: the
// current folder; an absolute name ignores the folder), however long it is; nothing when it
// cannot be read (no link, no access). An empty name reads the link that `dir_fd` itself
// stands for, opened with O_PATH | O_NOFOLLOW.
std::optional<std::string> ReadLinkAt(int dir_fd, const char* name);

// An environment variable's value; nothing when it is unset or empty.
std::optional<std::string> NonEmptyEnv(const char* name);

// The address of the unix socket at the file system path `path`, for bind() and connect()
// with its full size; nothing where the path is empty or longer than a socket address holds
// (107 bytes).
std::optional<sockaddr_un> UnixSocketAddress(std::string_view path);

// A path as its folder and its last part: "a/b/c" gives "a/b" and "c", "c" gives "." and
// "c", "/c" gives "/" and "c".
struct PathParts {
  std::string folder;
  std::string name;
};
inline PathParts SplitPath(std::string_view path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return {".", std::string(path)};
  return {slash == 0 ? "/" : std::string(path.substr(0, slash)), std::string(path.substr(slash + 1))};
}

}  // namespace base
