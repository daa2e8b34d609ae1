// SPDX-License-Identifier: MIT
// The probe of an X server, against servers of the test's own on a unix socket and on TCP:
// one that answers, one that takes the connection and never speaks, none at all. The
// probe's time is bounded by its deadline whatever the server does.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/posix.h"
#include "x11/connection.h"

namespace {

using Clock = std::chrono::steady_clock;
using base::PeerAnswer;

// A server that takes every connection and, if `answers`, writes one byte back at once (as
// an X server's refusal would); otherwise it holds the connections and says nothing.
class Server {
 public:
  Server(base::UniqueFd listener, bool answers) : listener_(std::move(listener)) {
    thread_ = std::thread([this, answers] {
      for (;;) {
        const int client = accept(listener_.get(), nullptr, nullptr);
        if (client < 0 || stop_) {
          if (client >= 0) close(client);
          return;
        }
        if (answers) {
          char reply = 0;  // "Failed"
          (void)!write(client, &reply, 1);
        }
        clients_.emplace_back(client);
      }
    });
  }
  ~Server() {
    stop_ = true;
    shutdown(listener_.get(), SHUT_RDWR);
    thread_.join();
  }

 private:
  base::UniqueFd listener_;
  std::vector<base::UniqueFd> clients_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

base::UniqueFd UnixListener(const std::string& path) {
  base::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const auto address = base::UnixSocketAddress(path);
  EXPECT_TRUE(address);
  EXPECT_EQ(bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address), 0);
  EXPECT_EQ(listen(fd.get(), 8), 0);
  return fd;
}

// A listener on the loopback at a port of 6000 and more, and the display number that names it.
base::UniqueFd TcpListener(int* display) {
  for (int number = 400; number < 2000; ++number) {
    base::UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(6000 + number));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        listen(fd.get(), 8) == 0) {
      *display = number;
      return fd;
    }
  }
  ADD_FAILURE() << "no free port";
  return {};
}

class ProbeServer : public testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/tarvik-x-probe.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override {
    unlink((folder_ + "/X").c_str());
    rmdir(folder_.c_str());
  }

  // The probe's answer, checked to come within its deadline (with room for a busy machine).
  static PeerAnswer Probe(const std::string& display) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(300);
    const PeerAnswer answer = x11::ProbeServer(display, deadline);
    EXPECT_LT(Clock::now() - deadline, std::chrono::milliseconds(500)) << display;
    return answer;
  }

  std::string folder_;
};

TEST_F(ProbeServer, AnAnswerCountsSilenceIsBoundedAndNothingIsAbsent) {
  const std::string path = folder_ + "/X";
  EXPECT_EQ(Probe(path), PeerAnswer::kAbsent);
  {
    const Server silent(UnixListener(path), false);
    EXPECT_EQ(Probe(path), PeerAnswer::kSilent);
    // A screen number after the path names the same socket.
    EXPECT_EQ(Probe("unix:" + path + ".0"), PeerAnswer::kSilent);
  }
  unlink(path.c_str());
  {
    const Server answering(UnixListener(path), true);
    EXPECT_EQ(Probe(path), PeerAnswer::kAnswers);
  }

  int number = 0;
  {
    const Server silent(TcpListener(&number), false);
    EXPECT_EQ(Probe("127.0.0.1:" + std::to_string(number)), PeerAnswer::kSilent);
    EXPECT_EQ(Probe("tcp/localhost:" + std::to_string(number) + ".0"), PeerAnswer::kSilent);
  }
  {
    const Server answering(TcpListener(&number), true);
    EXPECT_EQ(Probe("inet/127.0.0.1:" + std::to_string(number)), PeerAnswer::kAnswers);
  }
  // Refused, and names that are no display.
  for (const std::string& display : {"127.0.0.1:" + std::to_string(number), std::string("nonsense"),
                                     std::string(":x"), std::string("decnet/host:0")})
    EXPECT_EQ(Probe(display), PeerAnswer::kAbsent) << display;
}

}  // namespace
