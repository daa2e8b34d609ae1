// SPDX-License-Identifier: MIT
// Start-up: the report of an error raised before the message loop, the loop's end, and the
// choice of display.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <stdexcept>

#include "base/exceptions.h"
#include "shell/application.h"
#include "shell/help_window.h"
#include "shell/startup.h"
#include "support/box_watch.h"

using shell::Application;

namespace {

[[noreturn]] __attribute__((noinline)) void FailWhileCreatingTheWindow() {
  throw base::EFOpenError("Cannot open file Form1.dfm");
}

// Ends a loop that a failing test would leave running.
class Watchdog {
 public:
  Watchdog() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [] { QApplication::exit(99); });
    timer_.start(20000);
  }

 private:
  QTimer timer_;
};

}  // namespace

TEST(StartUp, AnErrorBeforeTheLoopShowsTheApplicationErrorBoxAndExitCode1) {
  BoxWatch watch;
  const int exit_code =
      shell::StartUpAndRun(*Application, []() -> QWidget& { FailWhileCreatingTheWindow(); });
  EXPECT_EQ(exit_code, 1);
  ASSERT_TRUE(watch.seen);
  EXPECT_EQ(watch.caption, "Application Error");
  EXPECT_EQ(watch.icon, QMessageBox::Critical);
  EXPECT_TRUE(watch.only_ok);
  EXPECT_EQ(watch.modality, Qt::ApplicationModal);

  const std::string text = watch.text.toStdString();
  std::smatch m;
  ASSERT_TRUE(
      std::regex_match(text, m,
                       std::regex("Exception EFOpenError in module tarvik_shell_tests at ([0-9A-F]{8,})\\.\n"
                                  "Cannot open file Form1\\.dfm\\.")))
      << text;

  // The address, relative to the module's start, lies in the code that raised the error.
  Dl_info info{};
  const auto function = reinterpret_cast<std::uintptr_t>(&FailWhileCreatingTheWindow);
  ASSERT_NE(dladdr(reinterpret_cast<void*>(function), &info), 0);
  const std::uintptr_t address =
      reinterpret_cast<std::uintptr_t>(info.dli_fbase) + std::strtoull(m[1].str().c_str(), nullptr, 16);
#ifdef __OPTIMIZE__
  EXPECT_GE(address, function);
  EXPECT_LT(address, function + 256);
#else
  // Unoptimised, the exception's constructor may sit in a function of its own.
  EXPECT_NE(address, 0u);
#endif
}

TEST(StartUp, ErrorTextAddsAPeriodUnlessTheMessageEndsInOne) {
  struct Case {
    const char* message;
    const char* last_line;
  };
  const Case cases[] = {
      {"Cannot open file x", "Cannot open file x."},
      {"Cannot open file x.", "Cannot open file x."},
      {"Why?", "Why?."},
      {"Stop!", "Stop!."},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string text = shell::StartupErrorText(base::EConvertError(c.message));
    EXPECT_THAT(text, testing::StartsWith("Exception EConvertError in module tarvik_shell_tests at "));
    EXPECT_EQ(text.substr(text.find('\n') + 1), c.last_line);
  }
}

TEST(StartUp, AnErrorFromTheStandardLibraryIsNamedException) {
  EXPECT_EQ(shell::StartupErrorText(std::runtime_error("bad thing")),
            "Exception Exception in module tarvik_shell_tests at 00000000.\nbad thing.");
}

TEST(StartUp, TheLoopEndsWithCode0WhenTheMainWindowClosesWhileHelpIsOpen) {
  Application->SetHelpFile(TARVIK_SHIPPED_HELP_FILE);
  QWidget main_window;
  Watchdog watchdog;
  bool help_was_open = false;
  QTimer::singleShot(0, &main_window, [&] {
    Application->ShowHelpTopic(100);
    QTimer::singleShot(0, &main_window, [&] {
      help_was_open = Application->Help()->isVisible();
      main_window.close();
    });
  });
  const int exit_code = shell::StartUpAndRun(*Application, [&]() -> QWidget& { return main_window; });
  EXPECT_EQ(exit_code, 0);
  EXPECT_TRUE(help_was_open);
}

TEST(StartUp, HelpQuitClosesTheHelpWindow) {
  Application->SetHelpFile(TARVIK_SHIPPED_HELP_FILE);
  ASSERT_TRUE(Application->ShowHelpTopic(100));
  ASSERT_TRUE(Application->Help()->isVisible());
  Application->HelpQuit();
  EXPECT_FALSE(Application->Help()->isVisible());
}

TEST(Display, ChoiceFollowsTheEnvironment) {
  using Opt = std::optional<std::string>;
  struct Case {
    const char* name;
    Opt qpa, display, wayland;
    bool x_answers, wayland_answers;
    bool usable;
    std::string platform;
    std::string problem;
  };
  const Case cases[] = {
      {"caller's platform wins", "offscreen", ":5", {}, false, false, true, "", ""},
      {"display-less platform with options",
       "offscreen:fontengine=freetype",
       {},
       {},
       false,
       false,
       true,
       "",
       ""},
      {"desktop asks for Wayland, X present", "wayland", ":5", "wayland-0", true, true, true, "xcb", ""},
      {"xcb asked, no display",
       "xcb",
       {},
       {},
       true,
       true,
       false,
       "",
       "No display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"X server answers", {}, ":5", {}, true, false, true, "xcb", ""},
      {"X11 also on a Wayland desktop", {}, ":5", "wayland-0", true, true, true, "xcb", ""},
      {"X server silent", {}, ":5", "wayland-0", false, true, false, "", "Cannot open display :5"},
      {"Wayland only", {}, {}, "wayland-0", false, true, true, "wayland", ""},
      {"Wayland silent",
       {},
       {},
       "wayland-0",
       false,
       false,
       false,
       "",
       "Cannot open Wayland display wayland-0"},
      {"nothing set",
       {},
       {},
       {},
       true,
       true,
       false,
       "",
       "No display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int x_calls = 0;
    const auto choice = shell::ChooseDisplay(
        c.qpa, c.display, c.wayland,
        [&] {
          ++x_calls;
          return c.x_answers;
        },
        [&](const std::string& name) {
          EXPECT_EQ(name, *c.wayland);
          return c.wayland_answers;
        });
    EXPECT_EQ(choice.usable, c.usable);
    EXPECT_EQ(choice.platform, c.platform);
    EXPECT_EQ(choice.problem, c.problem);
    EXPECT_LE(x_calls, c.display ? 1 : 0);
  }
}
