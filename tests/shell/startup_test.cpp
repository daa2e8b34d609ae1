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
  const std::string none = "No display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  struct Case {
    const char* name;
    Opt qpa, display, wayland, session, desktop;
    bool x_answers, wayland_answers, gnome_title_bar;
    std::string platform;  // empty: not usable
    std::string problem;
  };
  const Case cases[] = {
      // QT_QPA_PLATFORM is honoured, a list tried in order, options kept.
      {"display-less platform", "offscreen", ":5", {}, {}, {}, false, false, false, "offscreen", ""},
      {"display-less platform with options",
       "offscreen:fontengine=freetype",
       {},
       {},
       {},
       {},
       false,
       false,
       false,
       "offscreen:fontengine=freetype",
       ""},
      {"wayland asked, X present", "wayland", ":5", "wayland-0", {}, {}, true, true, false, "wayland", ""},
      {"xcb asked on KDE's Wayland session", "xcb", ":5", "wayland-0", "wayland", "KDE", true, true, false,
       "xcb", ""},
      {"list: the first that answers",
       "wayland;xcb",
       ":5",
       "wayland-0",
       {},
       {},
       true,
       false,
       false,
       "xcb",
       ""},
      {"list: the first wins",
       "wayland:option;xcb",
       ":5",
       "wayland-0",
       {},
       {},
       true,
       true,
       false,
       "wayland:option",
       ""},
      {"list: none answers, the first's problem",
       "wayland;xcb",
       ":5",
       "wayland-1",
       {},
       {},
       false,
       false,
       false,
       "",
       "Cannot open Wayland display wayland-1"},
      {"wayland asked without WAYLAND_DISPLAY tries wayland-0",
       "wayland",
       ":5",
       {},
       {},
       {},
       true,
       true,
       false,
       "wayland",
       ""},
      {"xcb asked, no DISPLAY",
       "xcb",
       {},
       "wayland-0",
       {},
       {},
       true,
       true,
       false,
       "",
       "Cannot open display: DISPLAY is not set"},
      {"xcb asked, no display at all", "xcb", {}, {}, {}, {}, true, true, false, "", none},
      {"xcb asked, X silent",
       "xcb",
       ":5",
       "wayland-0",
       {},
       {},
       false,
       true,
       false,
       "",
       "Cannot open display :5"},
      // One display.
      {"X11 alone", {}, ":5", {}, {}, {}, true, false, false, "xcb", ""},
      {"X server silent", {}, ":5", {}, {}, {}, false, true, false, "", "Cannot open display :5"},
      {"Wayland alone", {}, {}, "wayland-0", {}, "GNOME", false, true, false, "wayland", ""},
      {"Wayland silent",
       {},
       {},
       "wayland-0",
       {},
       {},
       true,
       false,
       false,
       "",
       "Cannot open Wayland display wayland-0"},
      {"nothing set", {}, {}, {}, {}, {}, true, true, false, "", none},
      // A Wayland session with Xwayland: natively where the desktop's title bar comes along.
      {"KDE", {}, ":5", "wayland-0", "wayland", "KDE", true, true, false, "wayland", ""},
      {"sway", {}, ":5", "wayland-0", "wayland", "sway", true, true, false, "wayland", ""},
      {"session type unset (sway from a console)",
       {},
       ":5",
       "wayland-0",
       {},
       {},
       true,
       true,
       false,
       "wayland",
       ""},
      {"GNOME without Qt's Adwaita title bar",
       {},
       ":5",
       "wayland-0",
       "wayland",
       "GNOME",
       true,
       true,
       false,
       "xcb",
       ""},
      {"GNOME as one of several names",
       {},
       ":5",
       "wayland-0",
       "wayland",
       "ubuntu:gnome",
       true,
       true,
       false,
       "xcb",
       ""},
      {"GNOME with Qt's Adwaita title bar",
       {},
       ":5",
       "wayland-0",
       "wayland",
       "GNOME",
       true,
       true,
       true,
       "wayland",
       ""},
      {"a name that merely contains GNOME",
       {},
       ":5",
       "wayland-0",
       "wayland",
       "GNOME-Flashback-X",
       true,
       true,
       false,
       "wayland",
       ""},
      {"GNOME, Xwayland silent",
       {},
       ":5",
       "wayland-0",
       "wayland",
       "GNOME",
       false,
       true,
       false,
       "wayland",
       ""},
      {"KDE, Wayland silent", {}, ":5", "wayland-0", "wayland", "KDE", true, false, false, "xcb", ""},
      {"neither answers",
       {},
       ":5",
       "wayland-0",
       "wayland",
       "KDE",
       false,
       false,
       false,
       "",
       "Cannot open Wayland display wayland-0"},
      // An X11 session with a Wayland compositor in it stays on X11.
      {"X11 session", {}, ":5", "wayland-0", "x11", "KDE", true, true, false, "xcb", ""},
      {"X11 session, X silent", {}, ":5", "wayland-0", "x11", {}, false, true, false, "wayland", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int x_calls = 0;
    const auto choice = shell::ChooseDisplay({c.qpa, c.display, c.wayland, c.session, c.desktop},
                                             {[&] {
                                                ++x_calls;
                                                return c.x_answers;
                                              },
                                              [&](const std::string& name) {
                                                EXPECT_EQ(name, c.wayland.value_or("wayland-0"));
                                                return c.wayland_answers;
                                              },
                                              [&] { return c.gnome_title_bar; }});
    EXPECT_EQ(choice.usable, !c.platform.empty());
    EXPECT_EQ(choice.platform, c.platform);
    EXPECT_EQ(choice.problem, c.problem);
    EXPECT_LE(x_calls, c.display ? 1 : 0);
  }
}
