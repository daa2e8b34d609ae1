// SPDX-License-Identifier: MIT
// The watch of the settings files while their folder is renamed away and back, or replaced,
// in a burst (as a sync tool or a profile switch does to ~/.config): once the burst is over,
// a change of the file is still seen.
#include <stdio.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "desktop_settings/settings_watch.h"
#include "support/case_name.h"
#include "support/temp_folder.h"

using namespace std::chrono_literals;

namespace {

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "tarvik_desktop_settings_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// Runs the event loop until `done` holds or the time is out.
template <typename Done>
bool RunUntil(std::chrono::milliseconds limit, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

struct BurstCase {
  const char* name;
  bool replace;  // each step puts another folder in the old one's place
};
void PrintTo(const BurstCase& c, std::ostream* os) { *os << c.name; }

class RenameBurst : public ::testing::TestWithParam<BurstCase> {};

TEST_P(RenameBurst, TheFileIsStillWatchedAfterwards) {
  App();
  const TempFolder home("watch");
  const std::string config = home.File(".config");
  const std::string away = home.File(".config-away");
  const std::string file = config + "/plasma-localerc";
  ASSERT_EQ(mkdir(config.c_str(), 0755), 0);
  WriteFile(file, "[Formats]\nLANG=en_US.UTF-8\n");
  int calls = 0;
  desktop_settings::SettingsWatcher watcher(
      {file}, [&calls] { ++calls; }, nullptr, desktop_settings::SettingsWatcher::Hangup::kIgnore);

  // The burst, while the watcher keeps up with it on the event loop.
  std::atomic<bool> over{false};
  std::thread burst([&] {
    for (int i = 0; i < 3000; ++i) {
      if (GetParam().replace) {
        rename(config.c_str(), away.c_str());
        mkdir(config.c_str(), 0755);
        rename((away + "/plasma-localerc").c_str(), file.c_str());
        rmdir(away.c_str());
      } else {
        rename(config.c_str(), away.c_str());
        rename(away.c_str(), config.c_str());
      }
    }
    over = true;
  });
  RunUntil(60s, [&] { return over.load(); });
  burst.join();
  ASSERT_EQ(ReadFile(file), "[Formats]\nLANG=en_US.UTF-8\n");
  RunUntil(300ms, [] { return false; });

  // KDE writes its file anew and renames it into place.
  calls = 0;
  WriteFile(config + "/plasma-localerc.new", "[Formats]\nLANG=de_DE.UTF-8\n");
  ASSERT_EQ(rename((config + "/plasma-localerc.new").c_str(), file.c_str()), 0);
  EXPECT_TRUE(RunUntil(3s, [&] { return calls > 0; })) << "the change after the burst went unseen";
}

INSTANTIATE_TEST_SUITE_P(Folders, RenameBurst,
                         ::testing::Values(BurstCase{"RenamedAwayAndBack", false},
                                           BurstCase{"Replaced", true}),
                         NameField());

}  // namespace
