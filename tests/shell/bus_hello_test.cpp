// SPDX-License-Identifier: MIT
// The Hello to the desktop's buses before Qt starts, against real peers: a
// dbus-daemon over unix and tcp, live and stopped; a listener whose queue is full; sockets
// that take a connection and never answer; a unixexec: command that never speaks; lists
// whose first entries do not serve. Each is decided within the deadline, and what a silent
// bus makes of the environment.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/posix.h"
#include "shell/bus_hello.h"
#include "support/support.h"
#include "support/temp_folder.h"

using shell::BusAnswer;
using namespace std::chrono_literals;

namespace {

// A session bus daemon of the test's own, listening where `listen` says (a port of 0 is
// chosen by the daemon); Address() is where it listens, as it printed it once ready.
class BusDaemon {
 public:
  explicit BusDaemon(const std::string& listen) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    const base::UniqueFd read_end(ends[0]);
    pid_ = fork();
    if (pid_ == 0) {
      fcntl(ends[1], F_SETFD, 0);
      // Its complaints (a file limit it may not raise) are not the test's.
      const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
      if (null >= 0) dup2(null, STDERR_FILENO);
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
             ("--address=" + listen).c_str(), ("--print-address=" + std::to_string(ends[1])).c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[1]);
    char chunk[512];
    pollfd ready{read_end.get(), POLLIN, 0};
    while (address_.find('\n') == std::string::npos && poll(&ready, 1, 10000) > 0) {
      const ssize_t got = read(read_end.get(), chunk, sizeof chunk);
      if (got <= 0) break;
      address_.append(chunk, static_cast<std::size_t>(got));
    }
    address_ = address_.substr(0, address_.find('\n'));
  }
  ~BusDaemon() {
    if (pid_ <= 0) return;
    kill(pid_, SIGCONT);
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  BusDaemon(const BusDaemon&) = delete;
  BusDaemon& operator=(const BusDaemon&) = delete;

  const std::string& Address() const { return address_; }
  void Stop() { kill(pid_, SIGSTOP); }
  void Resume() { kill(pid_, SIGCONT); }

 private:
  std::string address_;
  pid_t pid_ = -1;
};

// A unix socket at `path` that takes connections into its queue and never accepts them.
base::UniqueFd UnixListener(const std::string& path, int backlog) {
  base::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const auto address = base::UnixSocketAddress(path);
  EXPECT_TRUE(address) << path << " is too long for a socket";
  if (!address) return fd;
  EXPECT_EQ(bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address), 0) << path;
  EXPECT_EQ(listen(fd.get(), backlog), 0);
  return fd;
}

// A tcp socket on 127.0.0.1 with a port of its own: listening (and never accepting), or
// bound only, so that a connection to it is refused.
base::UniqueFd TcpSocket(bool listening, int* port) {
  base::UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t size = sizeof address;
  getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &size);
  *port = ntohs(address.sin_port);
  if (listening) {
    EXPECT_EQ(listen(fd.get(), 4), 0);
  }
  return fd;
}

// Connections that fill the queue of the listener at `path` until the next would wait.
std::vector<base::UniqueFd> FillQueue(const std::string& path) {
  std::vector<base::UniqueFd> clients;
  const auto address = base::UnixSocketAddress(path);
  EXPECT_TRUE(address) << path << " is too long for a socket";
  if (!address) return clients;
  for (int i = 0; i < 64; ++i) {
    base::UniqueFd client(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (connect(client.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
      EXPECT_EQ(errno, EAGAIN) << "a full queue says EAGAIN";
      return clients;
    }
    clients.push_back(std::move(client));
  }
  ADD_FAILURE() << "the queue never filled";
  return clients;
}

// This process's children that run `command` (a zombie counts: it was not reaped).
int ChildrenNamed(const std::string& command) {
  int count = 0;
  DIR* proc = opendir("/proc");
  while (dirent* entry = proc ? readdir(proc) : nullptr) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string pid, name, state;
    long parent = 0;
    if (stat >> pid >> name >> state >> parent && parent == getpid() && name == "(" + command + ")") ++count;
  }
  if (proc) closedir(proc);
  return count;
}

// A value escaped for a D-Bus address: every byte but the few that may stand as they are.
std::string Escape(const std::string& value) {
  std::string out;
  for (const char c : value) {
    if (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-_/.\\*", c) != nullptr) {
      out.push_back(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02x", static_cast<unsigned char>(c));
      out += hex;
    }
  }
  return out;
}

// A unixexec: address of a small bridge between its standard input and output and the
// unix socket at `path`: a bus reached through a command, as over ssh.
std::string BridgeTo(const std::string& path) {
  const std::string bridge =
      "import os, selectors, socket, sys\n"
      "bus = socket.socket(socket.AF_UNIX); bus.connect(sys.argv[1])\n"
      "sel = selectors.DefaultSelector()\n"
      "for fd in (0, bus.fileno()): sel.register(fd, selectors.EVENT_READ)\n"
      "try:\n"
      "  while True:\n"
      "    for key, _ in sel.select():\n"
      "      data = os.read(key.fd, 65536)\n"
      "      if not data: sys.exit(0)\n"
      "      if key.fd == 0: bus.sendall(data)\n"
      "      else: os.write(1, data)\n"
      "except OSError: pass\n";
  return "unixexec:path=/usr/bin/python3,argv1=-c,argv2=" + Escape(bridge) + ",argv3=" + Escape(path);
}

// Whether any process runs the command line `argv` (zombies have none).
bool Running(const std::vector<std::string>& argv) {
  std::string wanted;
  for (const auto& arg : argv) wanted += arg + '\0';
  bool found = false;
  DIR* proc = opendir("/proc");
  while (dirent* entry = proc ? readdir(proc) : nullptr) {
    std::ifstream file(std::string("/proc/") + entry->d_name + "/cmdline");
    const std::string cmdline((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    found = found || cmdline == wanted;
  }
  if (proc) closedir(proc);
  return found;
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "(unset)";
}

}  // namespace

TEST(BusHello, EveryTransportIsDecidedWithinTheDeadline) {
  const TempFolder folder("bus-hello");
  BusDaemon unix_bus("unix:path=" + folder.path() + "/bus");
  BusDaemon tcp_bus("tcp:host=127.0.0.1,port=0");
  ASSERT_NE(unix_bus.Address(), "") << "dbus-daemon (package dbus) did not start";
  ASSERT_NE(tcp_bus.Address(), "");
  const std::string live = unix_bus.Address();

  const auto silent_socket = UnixListener(folder.path() + "/silent", 4);
  const std::string silent = "unix:path=" + folder.path() + "/silent";
  const auto full_socket = UnixListener(folder.path() + "/full", 0);
  const auto queue = FillQueue(folder.path() + "/full");
  int silent_port = 0, refused_port = 0;
  const auto silent_tcp = TcpSocket(true, &silent_port);
  const auto refused_tcp = TcpSocket(false, &refused_port);
  const std::string refused = "tcp:host=127.0.0.1,port=" + std::to_string(refused_port);

  struct Case {
    const char* what;
    std::string address;
    BusAnswer answer;
    std::string serving;  // the address that the answer names
  };
  const auto check = [](const Case& c) {
    const auto start = std::chrono::steady_clock::now();
    const auto result = shell::HelloBus(c.address, 1s);
    EXPECT_EQ(result.answer, c.answer) << c.what;
    EXPECT_EQ(result.address, c.serving) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << c.what;
  };
  const Case cases[] = {
      {"a live unix bus", live, BusAnswer::kAnswers, live},
      // dbus-daemon refuses sd-bus's EXTERNAL over tcp: an answer all the same.
      {"a live tcp bus", tcp_bus.Address(), BusAnswer::kAnswers, tcp_bus.Address()},
      {"an abstract socket that names nothing", "unix:abstract=tarvik-no-such-bus", BusAnswer::kAbsent, ""},
      {"a path that names nothing", "unix:path=" + folder.path() + "/none", BusAnswer::kAbsent, ""},
      {"the address of no bus", shell::kNoBusAddress, BusAnswer::kAbsent, ""},
      {"autolaunch", "autolaunch:", BusAnswer::kAbsent, ""},
      {"a refused tcp entry", refused, BusAnswer::kAbsent, ""},
      {"a socket that never answers", silent, BusAnswer::kSilent, ""},
      {"a tcp socket that never answers", "tcp:host=127.0.0.1,port=" + std::to_string(silent_port),
       BusAnswer::kSilent, ""},
      {"a full queue", "unix:path=" + folder.path() + "/full", BusAnswer::kSilent, ""},
      {"a refused tcp entry, then a live one", refused + ";" + live, BusAnswer::kAnswers, live},
      {"a silent entry, then a live one", silent + ";autolaunch:;" + live, BusAnswer::kAnswers, live},
      {"only entries that do not serve", refused + ";" + silent, BusAnswer::kSilent, ""},
  };
  for (const Case& c : cases) check(c);

  check({"a bus reached through a command", BridgeTo(folder.path() + "/bus"), BusAnswer::kAnswers,
         BridgeTo(folder.path() + "/bus")});
  // A command that never speaks is ended and reaped after its time.
  check({"unixexec of a command that never speaks", "unixexec:path=/bin/sleep,argv1=60", BusAnswer::kSilent,
         ""});
  // One that ignores SIGTERM and has a child of its own: both end with it.
  check({"unixexec of a command that ignores SIGTERM",
         "unixexec:path=/bin/sh,argv1=-c,argv2=" + Escape("trap '' TERM; sleep 61; :"), BusAnswer::kSilent,
         ""});
  EXPECT_EQ(ChildrenNamed("sleep") + ChildrenNamed("sh") + ChildrenNamed("python3"), 0)
      << "a unixexec: command was left behind";
  EXPECT_FALSE(Running({"sleep", "61"})) << "the command's own child was left behind";

  unix_bus.Stop();
  tcp_bus.Stop();
  check({"a stopped unix bus", live, BusAnswer::kSilent, ""});
  check({"a stopped tcp bus", tcp_bus.Address(), BusAnswer::kSilent, ""});
  unix_bus.Resume();
  check({"the unix bus resumed", live, BusAnswer::kAnswers, live});
}

TEST(BusHello, ASilentBusIsReplacedByNoBusAndAnAnsweringOneKept) {
  EnvGuard env;
  for (const char* name :
       {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE", "XDG_RUNTIME_DIR"})
    env.Keep(name);
  const TempFolder folder("bus-hello");
  BusDaemon bus("unix:path=" + folder.path() + "/bus");
  const std::string address = "unix:path=" + folder.path() + "/bus";
  ASSERT_NE(bus.Address(), "") << "dbus-daemon (package dbus) did not start";
  unsetenv("NO_AT_BRIDGE");

  // Both buses answer: nothing changes.
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  setenv("AT_SPI_BUS_ADDRESS", address.c_str(), 1);
  shell::PassOverSilentBuses(300ms);
  EXPECT_EQ(Env("DBUS_SESSION_BUS_ADDRESS"), address);
  EXPECT_EQ(Env("AT_SPI_BUS_ADDRESS"), address);
  EXPECT_EQ(Env("NO_AT_BRIDGE"), "(unset)");

  // A list whose first entry is silent: libdbus and GDBus would wait on it, so they are given
  // the entry that answers.
  const auto silent_socket = UnixListener(folder.path() + "/silent", 4);
  const std::string list = "unix:path=" + folder.path() + "/silent;" + address;
  setenv("DBUS_SESSION_BUS_ADDRESS", list.c_str(), 1);
  setenv("AT_SPI_BUS_ADDRESS", list.c_str(), 1);
  shell::PassOverSilentBuses(600ms);
  EXPECT_EQ(Env("DBUS_SESSION_BUS_ADDRESS"), address);
  EXPECT_EQ(Env("AT_SPI_BUS_ADDRESS"), address);
  EXPECT_EQ(Env("NO_AT_BRIDGE"), "(unset)");

  // Stopped: both count as no bus, and the GTK bridge stays away.
  bus.Stop();
  shell::PassOverSilentBuses(300ms);
  EXPECT_EQ(Env("DBUS_SESSION_BUS_ADDRESS"), shell::kNoBusAddress);
  EXPECT_EQ(Env("AT_SPI_BUS_ADDRESS"), shell::kNoBusAddress);
  EXPECT_EQ(Env("NO_AT_BRIDGE"), "1");

  // No address: libdbus and GDBus would use the bus socket of the runtime folder, so that one
  // is weighed; a missing one is left for them to find missing.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  unsetenv("AT_SPI_BUS_ADDRESS");
  setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
  shell::PassOverSilentBuses(300ms);
  EXPECT_EQ(Env("DBUS_SESSION_BUS_ADDRESS"), shell::kNoBusAddress);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  bus.Resume();
  shell::PassOverSilentBuses(300ms);
  EXPECT_EQ(Env("DBUS_SESSION_BUS_ADDRESS"), "(unset)");
  EXPECT_EQ(Env("AT_SPI_BUS_ADDRESS"), "(unset)");
}
