// SPDX-License-Identifier: MIT
#include "shell/bus_hello.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/posix.h"
#include "base/user_environment.h"

namespace shell {
namespace {

using Clock = std::chrono::steady_clock;

// Closing without flushing: a flush would wait for a bus that does not read.
struct BusClose {
  void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
};
using BusPtr = std::unique_ptr<sd_bus, BusClose>;

// A connection to one entry of an address, with the command that a unixexec: entry
// started. The command is started here rather than by sd-bus: sd-bus ends it with SIGTERM
// and waits for it, which a command that ignores the signal would turn into a hang. Here
// the command's process group is killed, and nothing waits for the command: one that hangs
// on a file system that does not answer cannot end until that answers (see StartCommand).
class Connection {
 public:
  Connection() = default;
  Connection(Connection&& other) noexcept
      : bus_(std::move(other.bus_)),
        group_(std::exchange(other.group_, -1)),
        command_(std::exchange(other.command_, -1)) {}
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      End();
      bus_ = std::move(other.bus_);
      group_ = std::exchange(other.group_, -1);
      command_ = std::exchange(other.command_, -1);
    }
    return *this;
  }
  ~Connection() { End(); }

  sd_bus* Bus() const { return bus_.get(); }
  void SetBus(sd_bus* bus) { bus_.reset(bus); }
  // The command's process group, named after the starter that has ended but is not yet
  // reaped (so that its number cannot be taken by another group), and the command itself.
  void SetCommand(pid_t group, pid_t command) {
    group_ = group;
    command_ = command;
  }

 private:
  void End() {
    bus_.reset();
    if (group_ > 0) {
      kill(-group_, SIGKILL);
      // The starter ended at once; the group's number is free again from here on.
      base::RetryOnEintr([&] { return waitpid(group_, nullptr, 0); });
      group_ = -1;
    }
    if (command_ > 0) {
      // A command that the kill can end is gone within moments; one waiting on a file system
      // that does not answer is left to init, which reaps it once it can end.
      for (int i = 0; i < 50 && !Ended(command_); ++i) usleep(2000);
      command_ = -1;
    }
  }

  // Whether the process has ended: gone, or a zombie (which init reaps).
  static bool Ended(pid_t pid) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const base::UniqueFd fd(open(path, O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return true;
    char stat[128] = {};
    const ssize_t n = read(fd.get(), stat, sizeof stat - 1);
    if (n <= 0) return true;
    const char* close_paren = std::strrchr(stat, ')');
    return close_paren == nullptr || close_paren[1] == '\0' || close_paren[2] == 'Z' || close_paren[2] == 'X';
  }

  BusPtr bus_;
  pid_t group_ = -1;
  pid_t command_ = -1;
};

// A value of an address, with its %-escapes undone; nothing for a broken escape.
std::optional<std::string> Unescape(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out.push_back(value[i]);
      continue;
    }
    if (i + 2 >= value.size() || base::HexDigitValue(value[i + 1]) < 0 ||
        base::HexDigitValue(value[i + 2]) < 0)
      return std::nullopt;
    out.push_back(
        static_cast<char>(base::HexDigitValue(value[i + 1]) * 16 + base::HexDigitValue(value[i + 2])));
    i += 2;
  }
  return out;
}

// The command line of a unixexec: entry's keys ("path=...,argv0=...,argv1=..."), as the
// libraries read it: argv0 is the path unless given, and the arguments leave no gaps.
std::optional<std::vector<std::string>> ExecCommand(std::string_view keys, std::string* path) {
  std::vector<std::optional<std::string>> argv;
  while (!keys.empty()) {
    const std::size_t comma = keys.find(',');
    const std::string_view key_value = keys.substr(0, comma);
    keys = comma == std::string_view::npos ? std::string_view() : keys.substr(comma + 1);
    const std::size_t equals = key_value.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = key_value.substr(0, equals);
    auto value = Unescape(key_value.substr(equals + 1));
    if (!value) return std::nullopt;
    if (key == "path") {
      *path = *value;
    } else if (key.substr(0, 4) == "argv" && key.size() > 4 && key.size() <= 7 &&
               key.find_first_not_of("0123456789", 4) == std::string_view::npos) {
      const std::size_t index = std::stoul(std::string(key.substr(4)));
      if (index > 256) return std::nullopt;
      if (index >= argv.size()) argv.resize(index + 1);
      argv[index] = std::move(*value);
    }
  }
  if (path->empty()) return std::nullopt;
  if (argv.empty()) argv.resize(1);
  if (!argv[0]) argv[0] = *path;
  std::vector<std::string> command;
  for (auto& arg : argv) {
    if (!arg) return std::nullopt;
    command.push_back(std::move(*arg));
  }
  return command;
}

// Reads exactly `size` bytes from a pipe before the deadline; false at its end, on an
// error, or when the deadline passes.
bool ReadBefore(int fd, void* into, std::size_t size, Clock::time_point deadline, bool* timed_out) {
  auto* bytes = static_cast<char*>(into);
  std::size_t got = 0;
  while (got < size) {
    const base::Readiness ready = base::AwaitReady(fd, POLLIN, deadline);
    if (ready == base::Readiness::kTimedOut) {
      *timed_out = true;
      return false;
    }
    if (ready == base::Readiness::kFailed) return false;
    const ssize_t n = base::RetryOnEintr([&] { return read(fd, bytes + got, size - got); });
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// Starts a unixexec: entry's command with one end of a socket pair as its standard input
// and output; the other end for sd-bus, or -1 with the answer that the entry gives.
//
// posix_spawn (a vfork) would hold this thread until the command's exec is through, and the
// exec of a program on a file system that does not answer (an NFS server that is gone, a
// hung FUSE mount) never is; such a process cannot even be killed and reaped until the file
// system answers. So a starter child puts itself in a group of its own, forks the command
// and ends at once: the command belongs to init from then on, which reaps it whenever it
// ends. Whether its exec came through is told over a close-on-exec pipe, waited for until
// the deadline: the pipe's end closing is success, an errno written into it a failure, and
// nothing by the deadline a command that hangs, which counts as a bus that does not answer.
int StartCommand(std::string_view keys, Connection& connection, Clock::time_point deadline,
                 BusAnswer* failed) {
  *failed = BusAnswer::kAbsent;
  std::string path;
  const auto command = ExecCommand(keys, &path);
  if (!command) return -1;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return -1;
  int ours = ends[0];
  const base::UniqueFd theirs(ends[1]);
  const auto give_up = [&ours, failed](BusAnswer answer) {
    close(std::exchange(ours, -1));
    *failed = answer;
    return -1;
  };
  int report_ends[2];
  if (pipe2(report_ends, O_CLOEXEC) != 0) return give_up(BusAnswer::kAbsent);
  const base::UniqueFd report(report_ends[0]);
  base::UniqueFd report_in(report_ends[1]);
  // Everything the children need is made before the fork: they only make system calls.
  std::vector<char*> argv;
  for (const std::string& arg : *command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  sigset_t none;
  sigemptyset(&none);
  const pid_t starter = fork();
  if (starter < 0) return give_up(BusAnswer::kAbsent);
  if (starter == 0) {
    setpgid(0, 0);
    const pid_t child = fork();
    if (child == 0) {
      dup2(theirs.get(), STDIN_FILENO);
      dup2(theirs.get(), STDOUT_FILENO);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      execve(path.c_str(), argv.data(), environ);
      const int error = errno;
      [[maybe_unused]] const auto n = write(report_in.get(), &error, sizeof error);
      _exit(127);
    }
    [[maybe_unused]] const auto n = write(report_in.get(), &child, sizeof child);
    _exit(child > 0 ? 0 : 127);
  }
  report_in.Reset();
  connection.SetCommand(starter, -1);
  pid_t child = -1;
  bool timed_out = false;
  if (!ReadBefore(report.get(), &child, sizeof child, deadline, &timed_out) || child <= 0)
    return give_up(timed_out ? BusAnswer::kSilent : BusAnswer::kAbsent);
  connection.SetCommand(starter, child);
  int error = 0;
  if (ReadBefore(report.get(), &error, sizeof error, deadline, &timed_out))
    return give_up(BusAnswer::kAbsent);  // the exec failed
  if (timed_out) return give_up(BusAnswer::kSilent);
  return ours;
}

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
BusAnswer HelloEntry(const std::string& entry, Clock::time_point deadline, Connection* kept) {
  Connection connection;
  sd_bus* raw = nullptr;
  if (sd_bus_new(&raw) < 0) return BusAnswer::kAbsent;
  connection.SetBus(raw);
  constexpr std::string_view kExec = "unixexec:";
  if (entry.compare(0, kExec.size(), kExec) == 0) {
    BusAnswer failed = BusAnswer::kAbsent;
    const int fd = StartCommand(std::string_view(entry).substr(kExec.size()), connection, deadline, &failed);
    if (fd < 0) return failed;
    if (sd_bus_set_fd(raw, fd, fd) < 0) {
      close(fd);
      return BusAnswer::kAbsent;
    }
  } else if (sd_bus_set_address(raw, entry.c_str()) < 0) {
    return BusAnswer::kAbsent;
  }
  if (sd_bus_set_bus_client(raw, 1) < 0) return BusAnswer::kAbsent;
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
    if (kept != nullptr) *kept = std::move(connection);
    return BusAnswer::kAnswers;
  }
  if (outcome == Outcome::kTimedOut) return BusAnswer::kSilent;
  // A peer that took the connection and then refused the handshake or hung up answered
  // all the same: it holds nobody up, and libdbus and GDBus know more ways in than sd-bus (a
  // dbus-daemon over TCP refuses sd-bus's EXTERNAL and may take libdbus's cookie).
  return connected ? BusAnswer::kAnswers : BusAnswer::kAbsent;
}

BusHelloResult Hello(const std::string& address, std::chrono::milliseconds timeout, Connection* kept) {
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

// What the AT-SPI bus's launcher said when asked for the bus.
struct LauncherReply {
  bool answered = false;  // false: no answer in time
  std::string address;    // empty: the launcher does not run, or had no address to give
};

// Asks org.a11y.Bus for the AT-SPI bus's address as the AT-SPI bridges of Qt and GTK do, but without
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
  switch (Drive(session, deadline, [&reply] { return reply.answered; })) {
    case Outcome::kDone:
      return reply;
    case Outcome::kFailed:
      return {true, {}};  // the session bus went away: the AT-SPI bridges find no launcher either
    case Outcome::kTimedOut:
      break;
  }
  return {};
}

// Where libdbus and GDBus look for the session bus when no address is set: the user's bus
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
  base::SetOwnEnv("AT_SPI_BUS_ADDRESS", kNoBusAddress);
  base::SetOwnEnv("NO_AT_BRIDGE", "1");
}

// Weighs the AT-SPI bus at `address`, the environment's or the launcher's.
void WeighAccessibilityBus(const std::string& address, std::chrono::milliseconds timeout) {
  const BusHelloResult hello = Hello(address, timeout, nullptr);
  if (hello.answer != BusAnswer::kAnswers) {
    PassOverAccessibilityBus();
  } else if (hello.address != address) {
    // The AT-SPI bridges read the variable before they ask the launcher.
    base::SetOwnEnv("AT_SPI_BUS_ADDRESS", hello.address);
  }
}

}  // namespace

BusHelloResult HelloBus(const std::string& address, std::chrono::milliseconds timeout) {
  return Hello(address, timeout, nullptr);
}

void PassOverSilentBuses(std::chrono::milliseconds timeout) {
  const auto given_session = base::NonEmptyEnv("DBUS_SESSION_BUS_ADDRESS");
  const auto session_address = given_session ? given_session : DefaultSessionBus();
  Connection session;
  if (session_address) {
    const BusHelloResult hello = Hello(*session_address, timeout, &session);
    if (hello.answer != BusAnswer::kAnswers) {
      base::SetOwnEnv("DBUS_SESSION_BUS_ADDRESS", kNoBusAddress);
    } else if (hello.address != *session_address) {
      base::SetOwnEnv("DBUS_SESSION_BUS_ADDRESS", hello.address);
    }
  }

  if (const auto a11y_address = base::NonEmptyEnv("AT_SPI_BUS_ADDRESS")) {
    WeighAccessibilityBus(*a11y_address, timeout);
    return;
  }
  // A session bus that refused us, or none: the AT-SPI bridges find no launcher either.
  if (session.Bus() == nullptr) return;
  const LauncherReply launcher = AskAccessibilityBus(session.Bus(), Clock::now() + timeout);
  if (!launcher.answered) {
    PassOverAccessibilityBus();
    return;
  }
  if (!launcher.address.empty()) WeighAccessibilityBus(launcher.address, timeout);
}

}  // namespace shell
