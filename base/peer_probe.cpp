// SPDX-License-Identifier: MIT
#include "base/peer_probe.h"

#include <poll.h>

#include <cerrno>
#include <utility>

#include "base/posix.h"

namespace base {

// Connects, sends and waits for one byte in turn on a non-blocking socket. The waits share one
// absolute deadline, so time spent connecting is gone for the reply. A wait that does not end in
// readiness gives kSilent, and a refusal or hang-up gives kAbsent.
PeerAnswer AskPeer(const sockaddr* address, socklen_t size, std::string_view hello,
                   std::chrono::steady_clock::time_point deadline, UniqueFd* kept) {
  UniqueFd fd(socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return PeerAnswer::kAbsent;
  if (connect(fd.get(), address, size) != 0) {
    // A unix socket whose queue of waiting connections is full says "try again": its server
    // does not take connections now.
    if (errno == EAGAIN) return PeerAnswer::kSilent;
    if (errno != EINPROGRESS && errno != EINTR) return PeerAnswer::kAbsent;
    // A TCP connection on its way.
    if (AwaitReady(fd.get(), POLLOUT, deadline) != Readiness::kReady) return PeerAnswer::kSilent;
    // Writable only means that the connection attempt has ended; SO_ERROR tells whether it
    // succeeded.
    int error = 0;
    socklen_t error_size = sizeof error;
    if (getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &error_size) != 0 || error != 0)
      return PeerAnswer::kAbsent;
  }
  while (!hello.empty()) {
    const ssize_t sent = send(fd.get(), hello.data(), hello.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      // A send may take only part of the text; the next turn sends the rest.
      hello.remove_prefix(static_cast<std::size_t>(sent));
    } else if (errno == EAGAIN) {
      if (AwaitReady(fd.get(), POLLOUT, deadline) != Readiness::kReady) return PeerAnswer::kSilent;
    } else if (errno != EINTR) {
      return PeerAnswer::kAbsent;
    }
  }
  for (;;) {
    if (AwaitReady(fd.get(), POLLIN, deadline) != Readiness::kReady) return PeerAnswer::kSilent;
    char byte = 0;
    const ssize_t got = recv(fd.get(), &byte, 1, 0);
    if (got > 0) {
      // The first byte is already consumed here: the new owner reads on from the second.
      if (kept != nullptr) *kept = std::move(fd);
      return PeerAnswer::kAnswers;
    }
    // Zero is the peer's hang-up; EAGAIN after a wake-up just means waiting again.
    if (got == 0 || (errno != EAGAIN && errno != EINTR)) return PeerAnswer::kAbsent;
  }
}

}  // namespace base
