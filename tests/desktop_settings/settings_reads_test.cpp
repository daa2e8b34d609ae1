// SPDX-License-Identifier: MIT
// The settings files on a file system that stops answering (a FUSE mount of the test's own,
// tarvik_hung_fs): a read that hangs holds the caller for about a second at most, the
// file's last answer stands, a file whose read hangs is not read again until it answers
// (no thread piles up), and once the file system answers again the files are read afresh.
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "desktop_settings/desktop_colours.h"
#include "desktop_settings/nls.h"
#include "support/support.h"
#include "support/temp_folder.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using desktop_settings::ColourPair;

namespace {

constexpr ColourPair kDarkWindow{{42, 46, 50}, {252, 252, 252}};
constexpr ColourPair kLightWindow{{239, 240, 241}, {35, 38, 41}};

std::string Kdeglobals(const ColourPair& window) {
  const auto rgb = [](const desktop_settings::Rgb& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
  };
  return "[Colors:Window]\nBackgroundNormal=" + rgb(window.background) +
         "\nForegroundNormal=" + rgb(window.foreground) + "\n";
}

int ThreadCount() {
  int n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Runs `call` on a thread of its own and gives its result, or nothing when it has not
// returned within `limit` (then it is left hanging, until the file system is taken away).
template <typename Call>
auto Within(std::chrono::milliseconds limit, Call call) -> std::optional<decltype(call())> {
  auto task = std::make_shared<std::packaged_task<decltype(call())()>>(call);
  auto result = task->get_future();
  std::thread([task] { (*task)(); }).detach();
  if (result.wait_for(limit) != std::future_status::ready) return std::nullopt;
  return result.get();
}

class HungFileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0 || access("/dev/fuse", R_OK | W_OK) != 0)
      GTEST_SKIP() << "needs root and /dev/fuse to mount the test's file system";
    ASSERT_EQ(mkdir(backing_.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(mount_.c_str(), 0755), 0);
    server_.emplace(std::vector<std::string>{TARVIK_HUNG_FS, "--answering", mount_, backing_});
    ASSERT_EQ(server_->Line(), "ready");
    env_.Set("XDG_CONFIG_HOME", mount_);
    env_.Set("XDG_CURRENT_DESKTOP", "KDE");
    env_.Set("LANG", "en_US.UTF-8");
    env_.Unset("LC_ALL");
    env_.Unset("LC_NUMERIC");
  }
  void TearDown() override {
    if (!server_) return;
    // The server detaches its mount; the reads still waiting on it fail.
    kill(server_->pid(), SIGTERM);
    server_->Finish();
    umount2(mount_.c_str(), MNT_DETACH);
  }
  void Signal(int signal) { ASSERT_EQ(kill(server_->pid(), signal), 0); }

  TempFolder folder_{"hung-fs"};
  std::string backing_ = folder_.File("backing");
  std::string mount_ = folder_.File("config");
  std::optional<ChildProcess> server_;
  EnvGuard env_;
};

TEST_F(HungFileSystem, AReadThatHangsHoldsNoOneAndTheLastAnswerStands) {
  WriteFile(backing_ + "/kdeglobals", Kdeglobals(kDarkWindow));
  WriteFile(backing_ + "/plasma-localerc", "[Formats]\nLANG=de_DE.UTF-8\n");
  const auto colours = [] { return desktop_settings::CurrentDesktopColours().window; };
  const auto locale = [] { return desktop_settings::UserDefaultLocale(); };
  ASSERT_EQ(Within(5s, colours), kDarkWindow) << "the file system answers";

  Signal(SIGUSR1);  // from now on no read is answered
  WriteFile(backing_ + "/kdeglobals", Kdeglobals(kLightWindow));
  const int threads = ThreadCount();
  auto start = Clock::now();
  EXPECT_EQ(Within(3s, colours), kDarkWindow) << "the last answer, after about a second";
  EXPECT_LT(Clock::now() - start, 2500ms);
  // The read that hangs is not started again: every later call answers at once.
  start = Clock::now();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Within(3s, colours), kDarkWindow);
  EXPECT_LT(Clock::now() - start, 1500ms);
  // A file never read before, beside the one that hangs, is waited for only briefly: the
  // environment's locale stands.
  start = Clock::now();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Within(3s, locale), "en_US.UTF-8");
  EXPECT_LT(Clock::now() - start, 3s);
  // One read hangs for each file (kdeglobals, plasma-localerc, locale.conf), no more (the
  // threads of Within() end on their own, on a busy machine a little later).
  const auto settled = Clock::now() + 2s;
  while (ThreadCount() > threads + 3 && Clock::now() < settled) std::this_thread::sleep_for(20ms);
  EXPECT_LE(ThreadCount(), threads + 3);

  Signal(SIGUSR2);  // the file system answers again, the reads it held first
  const auto deadline = Clock::now() + 5s;
  while (Within(3s, colours) != kLightWindow && Clock::now() < deadline) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(Within(3s, colours), kLightWindow) << "read afresh once the file system answers";
  EXPECT_EQ(Within(3s, locale), "de_DE.UTF-8");
}

}  // namespace
