// SPDX-License-Identifier: MIT
#include "shell/bus_hello.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/posix.h"

namespace shell {
namespace {

using Clock = std::chrono::steady_clock;

// Closing without flushing: a flush would wait for a bus that does not read. Closing also
// ends and reaps the command of a unixexec: address.
struct BusClose {
  void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
};
using BusPtr = std::unique_ptr<sd_bus, BusClose>;

struct MessageUnref {
  void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
struct SlotUnref {
  void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};

std::uint64_t MicrosecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<std::uint64_t>(left) : 0;
}

enum class Outcome {
  kDone,      // what was waited for happened
  kFailed,    // the connection failed, or the peer refused or closed it
  kTimedOut,  // nothing more came before the deadline
};

// Lets sd-bus do its work (the connection, the SASL handshake, the Hello, replies) until
// `done` holds or the deadline passes; `done` is asked after every step. sd-bus's own
// time-outs are far longer (90 s for the handshake, 25 s for a call) and do not cover a
// stopped peer, so the deadline is kept here.
template <typename Done>
Outcome Drive(sd_bus* bus, Clock::time_point deadline, Done done) {
  for (;;) {
    const int processed = sd_bus_process(bus, nullptr);
    if (processed < 0) return Outcome::kFailed;
    if (done()) return Outcome::kDone;
    if (sd_bus_is_open(bus) <= 0) return Outcome::kFailed;
    const std::uint64_t left = MicrosecondsLeft(deadline);
    if (left == 0) return Outcome::kTimedOut;
    if (processed > 0) continue;  // more may be ready at once
    const int waited = sd_bus_wait(bus, left);
    if (waited < 0 && waited != -EINTR) return Outcome::kFailed;
  }
}

// Whether the bus's socket is connected to its peer (a TCP connection in progress is not).
bool PeerConnected(sd_bus* bus) {
  const int fd = sd_bus_get_fd(bus);
  if (fd < 0) return false;
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0;
}

// Connects to one entry of an address and says Hello; the connection is handed to `kept`
// when the bus answered.
BusAnswer HelloEntry(const std::string& entry, Clock::time_point deadline, BusPtr* kept) {
  sd_bus* raw = nullptr;
  if (sd_bus_new(&raw) < 0) return BusAnswer::kAbsent;
  BusPtr bus(raw);
  if (sd_bus_set_address(raw, entry.c_str()) < 0 || sd_bus_set_bus_client(raw, 1) < 0)
    return BusAnswer::kAbsent;
  const int started = sd_bus_start(raw);
  // A socket whose queue of waiting connections is full (a daemon that stopped taking
  // them) says "try again" at once: it cannot take us in time.
  if (started == -EAGAIN) return BusAnswer::kSilent;
  if (started < 0) return BusAnswer::kAbsent;
  bool connected = false;
  const Outcome outcome = Drive(raw, deadline, [raw, &connected] {
    connected = connected || PeerConnected(raw);
    return sd_bus_is_ready(raw) > 0;
  });
  if (outcome == Outcome::kDone) {
    if (kept != nullptr) *kept = std::move(bus);
    return BusAnswer::kAnswers;
  }
  if (outcome == Outcome::kTimedOut) return BusAnswer::kSilent;
  // A peer that took the connection and then refused the handshake or hung up answered
  // all the same: it holds nobody up, and the libraries know more ways in than sd-bus (a
  // dbus-daemon over TCP refuses sd-bus's EXTERNAL and may take libdbus's cookie).
  return connected ? BusAnswer::kAnswers : BusAnswer::kAbsent;
}

BusHelloResult Hello(const std::string& address, std::chrono::milliseconds timeout, BusPtr* kept) {
  const auto deadline = Clock::now() + timeout;
  // The entries with where each starts; values cannot hold a ";" (it is %-escaped).
  std::vector<std::pair<std::size_t, std::string>> entries;
  for (std::size_t start = 0; start <= address.size();) {
    std::size_t end = address.find(';', start);
    if (end == std::string::npos) end = address.size();
    if (end > start) entries.emplace_back(start, address.substr(start, end - start));
    start = end + 1;
  }
  BusHelloResult result;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Each entry has an equal share of the time left, so that a silent one leaves the
    // entries after it their turn; an entry refused at once hands its share on.
    const auto now = Clock::now();
    const auto share =
        deadline > now ? (deadline - now) / static_cast<long>(entries.size() - i) : Clock::duration::zero();
    const BusAnswer answer = HelloEntry(entries[i].second, now + share, kept);
    if (answer == BusAnswer::kAnswers) return {BusAnswer::kAnswers, address.substr(entries[i].first)};
    if (answer == BusAnswer::kSilent) result.answer = BusAnswer::kSilent;
  }
  return result;
}

// What the accessibility bus's launcher said when asked for the bus.
struct LauncherReply {
  bool answered = false;  // false: no answer in time
  std::string address;    // empty: the launcher does not run, or had no address to give
};

// Asks org.a11y.Bus for the accessibility bus's address as the bridges do, but without
// letting the session bus start the launcher: one that does not run is an error at once.
LauncherReply AskAccessibilityBus(sd_bus* session, Clock::time_point deadline) {
  LauncherReply reply;
  sd_bus_message* raw_call = nullptr;
  if (sd_bus_message_new_method_call(session, &raw_call, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                     "GetAddress") < 0)
    return {true, {}};
  const std::unique_ptr<sd_bus_message, MessageUnref> call(raw_call);
  sd_bus_message_set_auto_start(raw_call, 0);
  const auto on_reply = [](sd_bus_message* message, void* user_data, sd_bus_error*) -> int {
    auto& into = *static_cast<LauncherReply*>(user_data);
    // sd-bus's own time-out, or the bus's, is no answer either.
    if (sd_bus_message_is_method_error(message, SD_BUS_ERROR_NO_REPLY) ||
        sd_bus_message_is_method_error(message, SD_BUS_ERROR_TIMEOUT))
      return 0;
    into.answered = true;
    const char* address = nullptr;
    if (!sd_bus_message_is_method_error(message, nullptr) && sd_bus_message_read(message, "s", &address) > 0)
      into.address = address;
    return 0;
  };
  sd_bus_slot* raw_slot = nullptr;
  if (sd_bus_call_async(session, &raw_slot, raw_call, on_reply, &reply, MicrosecondsLeft(deadline) + 1) < 0)
    return {true, {}};
  const std::unique_ptr<sd_bus_slot, SlotUnref> slot(raw_slot);
  if (Drive(session, deadline, [&reply] { return reply.answered; }) != Outcome::kDone) reply.answered = false;
  return reply;
}

// Where the libraries look for the session bus when no address is set: the user's bus
// socket in the runtime folder, if it is there.
std::optional<std::string> DefaultSessionBus() {
  const auto runtime_dir = base::NonEmptyEnv("XDG_RUNTIME_DIR");
  if (!runtime_dir) return std::nullopt;
  const std::string path = *runtime_dir + "/bus";
  struct stat info = {};
  if (stat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return std::nullopt;
  return "unix:path=" + path;
}

void PassOverAccessibilityBus() {
  setenv("AT_SPI_BUS_ADDRESS", kNoBusAddress, 1);
  setenv("NO_AT_BRIDGE", "1", 1);
}

// Weighs the accessibility bus at `address`, the environment's or the launcher's.
void WeighAccessibilityBus(const std::string& address, std::chrono::milliseconds timeout) {
  const BusHelloResult hello = Hello(address, timeout, nullptr);
  if (hello.answer != BusAnswer::kAnswers) {
    PassOverAccessibilityBus();
  } else if (hello.address != address) {
    // The bridges read the variable before they ask the launcher.
    setenv("AT_SPI_BUS_ADDRESS", hello.address.c_str(), 1);
  }
}

}  // namespace

BusHelloResult HelloBus(const std::string& address, std::chrono::milliseconds timeout) {
  return Hello(address, timeout, nullptr);
}

void PassOverSilentBuses(std::chrono::milliseconds timeout) {
  const auto given_session = base::NonEmptyEnv("DBUS_SESSION_BUS_ADDRESS");
  const auto session_address = given_session ? given_session : DefaultSessionBus();
  BusPtr session;
  if (session_address) {
    const BusHelloResult hello = Hello(*session_address, timeout, &session);
    if (hello.answer != BusAnswer::kAnswers) {
      setenv("DBUS_SESSION_BUS_ADDRESS", kNoBusAddress, 1);
    } else if (hello.address != *session_address) {
      setenv("DBUS_SESSION_BUS_ADDRESS", hello.address.c_str(), 1);
    }
  }

  if (const auto a11y_address = base::NonEmptyEnv("AT_SPI_BUS_ADDRESS")) {
    WeighAccessibilityBus(*a11y_address, timeout);
    return;
  }
  // A session bus that refused us, or none: the bridges find no launcher either.
  if (!session) return;
  const LauncherReply launcher = AskAccessibilityBus(session.get(), Clock::now() + timeout);
  if (!launcher.answered) {
    PassOverAccessibilityBus();
    return;
  }
  if (!launcher.address.empty()) WeighAccessibilityBus(launcher.address, timeout);
}

}  // namespace shell
