// SPDX-License-Identifier: MIT
// Whether a server behind a stream socket answers, found out within a deadline: the socket
// does not block, so that a server that takes the connection and never speaks (a stopped
// process, a hung one, a socket whose queue is full) holds the caller up no longer than it
// chose. No Qt here.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <string_view>

#include "base/posix.h"

namespace base {

enum class PeerAnswer {
  kAnswers,  // the server sent something back
  kSilent,   // something took the connection (or keeps it waiting), but nothing came in time
  kAbsent,   // nothing to talk to: no socket, a refused connection, a peer that hung up
};

// Connects to `address`, writes `hello` and waits for the first byte of a reply, all before
// `deadline`. The connection is handed to `kept` (when given) once the server answered.
PeerAnswer AskPeer(const sockaddr* address, socklen_t size, std::string_view hello,
                   std::chrono::steady_clock::time_point deadline, UniqueFd* kept = nullptr);

}  // namespace base
