// SPDX-License-Identifier: MIT
// The hello to the desktop's buses before the toolkit starts: a real bus daemon that
// answers, the same daemon stopped, a socket that nobody serves, and the addresses that are
// left to the libraries; and what a silent bus makes of the environment.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "base/posix.h"
#include "shell/bus_hello.h"
#include "support/support.h"
#include "support/temp_folder.h"

using shell::BusAnswer;
using namespace std::chrono_literals;

namespace {

// A session bus daemon of the test's own, at a socket in a temporary folder.
class BusDaemon {
 public:
  explicit BusDaemon(const std::string& folder) : address_("unix:path=" + folder + "/bus") {
    pid_ = fork();
    if (pid_ == 0) {
      // Its complaints (a file limit it may not raise) are not the test's.
      const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
      if (null >= 0) dup2(null, STDERR_FILENO);
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
             ("--address=" + address_).c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready once it answers.
    for (int i = 0; i < 100 && shell::HelloBus(address_, 1s) != BusAnswer::kAnswers; ++i) usleep(50000);
  }
  ~BusDaemon() {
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

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "(unset)";
}

}  // namespace

TEST(BusHello, TellsAnAnsweringBusFromASilentOneWithinItsTime) {
  const TempFolder folder("bus-hello");
  BusDaemon bus(folder.path());
  ASSERT_EQ(shell::HelloBus(bus.Address(), 1s), BusAnswer::kAnswers) << "dbus-daemon (package dbus)";

  // A socket that takes connections into its queue and never answers: a hung daemon.
  const std::string hung_path = folder.path() + "/hung";
  const base::UniqueFd hung(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, hung_path.c_str());
  ASSERT_EQ(bind(hung.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(hung.get(), 4), 0);

  const struct {
    const char* what;
    std::string address;
    BusAnswer answer;
  } cases[] = {
      {"a hung daemon", "unix:path=" + hung_path, BusAnswer::kSilent},
      {"nothing at the place", "unix:path=" + folder.path() + "/none", BusAnswer::kAbsent},
      {"the first place that connects serves", "unix:path=" + folder.path() + "/none;" + bus.Address(),
       BusAnswer::kAnswers},
      {"an escaped path", "unix:path=" + folder.path() + "/%62us,guid=0123", BusAnswer::kAnswers},
      {"a transport left to the libraries", "tcp:host=localhost,port=1", BusAnswer::kUnknown},
      {"the address of no bus", shell::kNoBusAddress, BusAnswer::kAbsent},
  };
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(shell::HelloBus(c.address, 300ms), c.answer) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms) << c.what;
  }

  bus.Stop();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(shell::HelloBus(bus.Address(), 300ms), BusAnswer::kSilent) << "the daemon stopped";
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
  bus.Resume();
  EXPECT_EQ(shell::HelloBus(bus.Address(), 1s), BusAnswer::kAnswers) << "the daemon resumed";
}

TEST(BusHello, ASilentBusIsReplacedByNoBusAndAnAnsweringOneKept) {
  EnvGuard env;
  for (const char* name :
       {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE", "XDG_RUNTIME_DIR"})
    env.Keep(name);
  const TempFolder folder("bus-hello");
  BusDaemon bus(folder.path());
  unsetenv("NO_AT_BRIDGE");

  // Both buses answer: nothing changes.
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
  setenv("AT_SPI_BUS_ADDRESS", bus.Address().c_str(), 1);
  shell::PassOverSilentBuses(300ms);
  EXPECT_EQ(Env("DBUS_SESSION_BUS_ADDRESS"), bus.Address());
  EXPECT_EQ(Env("AT_SPI_BUS_ADDRESS"), bus.Address());
  EXPECT_EQ(Env("NO_AT_BRIDGE"), "(unset)");

  // Stopped: both count as no bus, and the GTK bridge stays away.
  bus.Stop();
  shell::PassOverSilentBuses(300ms);
  EXPECT_EQ(Env("DBUS_SESSION_BUS_ADDRESS"), shell::kNoBusAddress);
  EXPECT_EQ(Env("AT_SPI_BUS_ADDRESS"), shell::kNoBusAddress);
  EXPECT_EQ(Env("NO_AT_BRIDGE"), "1");

  // No address: the libraries would use the bus socket of the runtime folder, so that one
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
}
