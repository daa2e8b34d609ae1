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
#include <map>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "shell/application.h"
#include "shell/help_window.h"
#include "shell/startup.h"
#include "support/box_watch.h"

using shell::Application;

namespace {

// Checks what happens from the program's start until its message loop ends, and how a display is
// chosen before that. StartUpAndRun is given a function that makes the main window; the tests let
// it throw, or let it return a window that closes itself, and look at the exit code.
// StartupErrorText is also called directly for the wording of the report. The display tests need
// no display: ListDisplayCandidates gets the environment as plain values, and ChooseDisplay gets
// functions that stand for the probes.
[[noreturn]] __attribute__((noinline)) void FailWhileCreatingTheWindow() {
  // As the function is not inlined, the throw has a body with an address of its own, which the
  // reported address is compared with.
  throw base::EFOpenError("Cannot open file Form1.dfm");
}

// Ends a loop that a failing test would leave running.
class Watchdog {
 public:
  Watchdog() {
    timer_.setSingleShot(true);
    // The code 99 differs from the 0 that the loop should return, so a loop ended by the timer
    // fails the test instead of hanging it.
    QObject::connect(&timer_, &QTimer::timeout, [] { QApplication::exit(99); });
    timer_.start(20000);
  }

 private:
  // Destroyed with the object, which cancels the timer, so it cannot end the loop of a later test.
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

  // The match results point into this string, so it has to be a named one that lives as long as
  // they do.
  const std::string text = watch.text.toStdString();
  std::smatch m;
  // The whole text must match, with the period added after the message. The group takes the
  // address: at least eight upper-case hex digits.
  ASSERT_TRUE(
      std::regex_match(text, m,
                       std::regex("Exception EFOpenError in module tarvik_shell_tests at ([0-9A-F]{8,})\\.\n"
                                  "Cannot open file Form1\\.dfm\\.")))
      << text;

  // The address, relative to the module's start, lies in the code that raised the error.
  Dl_info info{};
  const auto function = reinterpret_cast<std::uintptr_t>(&FailWhileCreatingTheWindow);
  // Looks up the module that holds the function; its load address is the base the reported offset
  // counts from.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(function), &info), 0);
  // The report gives an offset, because the load address may change from run to run. With a base
  // of 0x555555554000, a report of 0001A2B0 stands for 0x55555556E2B0.
  const std::uintptr_t address =
      reinterpret_cast<std::uintptr_t>(info.dli_fbase) + std::strtoull(m[1].str().c_str(), nullptr, 16);
#ifdef __OPTIMIZE__
  // The function only builds and throws one exception, so an address inside it should lie within
  // 256 bytes of its start.
  EXPECT_GE(address, function);
  EXPECT_LT(address, function + 256);
#else
  // Unoptimised, the exception's constructor may sit in a function of its own.
  EXPECT_NE(address, 0u);
#endif
}

// Only a final period keeps another from being added, unlike the error box shown while the program
// runs: "Stop!" becomes "Stop!." here and stays "Stop!" there. An empty message stays empty in
// both.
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
    // The exception is built but not thrown, so the address varies, and only the text before it is
    // compared.
    const std::string text = shell::StartupErrorText(base::EConvertError(c.message));
    EXPECT_THAT(text, testing::StartsWith("Exception EConvertError in module tarvik_shell_tests at "));
    // The message is what follows the first line break. Without a break, npos + 1 wraps round to 0
    // and the whole text is compared, which fails the check instead of throwing.
    EXPECT_EQ(text.substr(text.find('\n') + 1), c.last_line);
  }
}

TEST(StartUp, AnErrorFromTheStandardLibraryIsNamedException) {
  // A standard exception carries neither the class name nor the address that the program's own
  // ones report, so the name falls back to "Exception" and the address to eight zeros.
  EXPECT_EQ(shell::StartupErrorText(std::runtime_error("bad thing")),
            "Exception Exception in module tarvik_shell_tests at 00000000.\nbad thing.");
}

TEST(StartUp, TheLoopEndsWithCode0WhenTheMainWindowClosesWhileHelpIsOpen) {
  Application->SetHelpFile(TARVIK_SHIPPED_HELP_FILE);
  QWidget main_window;
  // Declared after the window and started before the loop; its timer can only fire once the loop
  // runs.
  Watchdog watchdog;
  bool help_was_open = false;
  // Queued now and run once StartUpAndRun has entered the loop. The window is the context object,
  // so a call still pending when it is destroyed is dropped.
  QTimer::singleShot(0, &main_window, [&] {
    Application->ShowHelpTopic(100);
    // The second timer gives the help window a turn of the loop to appear before its state is
    // read.
    QTimer::singleShot(0, &main_window, [&] {
      help_was_open = Application->Help()->isVisible();
      // Help is still open at this point, so the loop has to end with the main window and not wait
      // for the help window.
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
  // Help() still gives the window after HelpQuit, which hides it and leaves the object in place.
  EXPECT_FALSE(Application->Help()->isVisible());
}

namespace {

using Opt = std::optional<std::string>;

// A candidate as "platform" or "platform@display" ("xcb@-": DISPLAY unset).
std::string Describe(const shell::DisplayCandidate& candidate) {
  // A platform that needs no display is written without "@", so the tables can tell it from one
  // whose display is unset.
  if (candidate.need == shell::DisplayNeed::kNothing) return candidate.platform;
  return candidate.platform + "@" + candidate.display.value_or("-");
}

}  // namespace

// Checks the order of the candidates before any of them is asked. A list in QT_QPA_PLATFORM that
// names something is kept in its own order. Otherwise the displays that are set become candidates,
// Wayland first, except that X11 comes first in an "x11" session and on GNOME without the Adwaita
// title bar.
TEST(Display, CandidatesFollowTheEnvironment) {
  struct Case {
    const char* name;
    // An empty optional stands for a variable that is not set.
    Opt qpa, display, wayland, session, desktop;
    bool gnome_title_bar;
    std::vector<std::string> candidates;
    // Tells whether the candidates come from QT_QPA_PLATFORM; false for ";;;", which names
    // nothing.
    bool user_list;
  };
  // In "wayland-egl:opt;xcb" the semicolon separates the entries and the colon starts the options,
  // so the first entry takes its display from WAYLAND_DISPLAY and the second from DISPLAY. The
  // desktop variable is also split at colons, and its names are compared whole and in any case:
  // "ubuntu:gnome" is GNOME, "GNOME-Flashback-X" is not.
  const Case cases[] = {
      // QT_QPA_PLATFORM as Qt reads it: a list in order, options kept, empty entries naming nothing.
      {"display-less platform", "offscreen", ":5", {}, {}, {}, false, {"offscreen"}, true},
      {"options",
       "offscreen:fontengine=freetype",
       {},
       {},
       {},
       {},
       false,
       {"offscreen:fontengine=freetype"},
       true},
      {"list",
       "wayland-egl:opt;xcb",
       ":5",
       "wayland-1",
       {},
       {},
       false,
       {"wayland-egl:opt@wayland-1", "xcb@:5"},
       true},
      {"unknown name stays in the list", "garbage;xcb", ":5", {}, {}, {}, false, {"garbage", "xcb@:5"}, true},
      {"names in any case", "XCB;Wayland", ":5", "w", {}, {}, false, {"XCB@:5", "Wayland@w"}, true},
      {"empty entries", ";xcb;;", ":5", {}, {}, {}, false, {"xcb@:5"}, true},
      {"a list that names nothing counts as unset", ";;;", ":5", {}, {}, {}, false, {"xcb@:5"}, false},
      {"wayland without WAYLAND_DISPLAY: wayland-0",
       "wayland",
       ":5",
       {},
       {},
       {},
       false,
       {"wayland@wayland-0"},
       true},
      {"xcb without DISPLAY", "xcb", {}, "wayland-0", {}, {}, false, {"xcb@-"}, true},
      {"xcb asked on KDE's Wayland session",
       "xcb",
       ":5",
       "wayland-0",
       "wayland",
       "KDE",
       false,
       {"xcb@:5"},
       true},
      // The program's own choice.
      {"nothing set", {}, {}, {}, {}, {}, false, {}, false},
      {"nothing set but an empty list", ";", {}, {}, {}, {}, false, {}, false},
      {"X11 alone", {}, ":5", {}, {}, {}, false, {"xcb@:5"}, false},
      {"Wayland alone", {}, {}, "wayland-0", {}, "GNOME", false, {"wayland@wayland-0"}, false},
      {"KDE", {}, ":5", "wayland-0", "wayland", "KDE", false, {"wayland@wayland-0", "xcb@:5"}, false},
      {"session type unset (sway from a console)",
       {},
       ":5",
       "/run/w",
       {},
       {},
       false,
       {"wayland@/run/w", "xcb@:5"},
       false},
      {"GNOME without Qt's Adwaita title bar",
       {},
       ":5",
       "wayland-0",
       "wayland",
       "GNOME",
       false,
       {"xcb@:5", "wayland@wayland-0"},
       false},
      {"GNOME as one of several names",
       {},
       ":5",
       "wayland-0",
       "wayland",
       "ubuntu:gnome",
       false,
       {"xcb@:5", "wayland@wayland-0"},
       false},
      {"GNOME with Qt's Adwaita title bar",
       {},
       ":5",
       "wayland-0",
       "wayland",
       "GNOME",
       true,
       {"wayland@wayland-0", "xcb@:5"},
       false},
      {"a name that merely contains GNOME",
       {},
       ":5",
       "wayland-0",
       "wayland",
       "GNOME-Flashback-X",
       false,
       {"wayland@wayland-0", "xcb@:5"},
       false},
      {"an X11 session stays on X11",
       {},
       ":5",
       "wayland-0",
       "x11",
       "KDE",
       false,
       {"xcb@:5", "wayland@wayland-0"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The values are matched by position and five of them have the same type, so two in the wrong
    // order would still compile.
    const auto list =
        shell::ListDisplayCandidates({c.qpa, c.display, c.wayland, c.session, c.desktop, c.gnome_title_bar});
    std::vector<std::string> described;
    for (const auto& candidate : list.candidates) described.push_back(Describe(candidate));
    EXPECT_EQ(described, c.candidates);
    EXPECT_EQ(list.user_list, c.user_list);
  }
}

// For the program's own choice the first candidate that answers is taken, alone. For a list from
// QT_QPA_PLATFORM, all entries that can serve are kept, joined with semicolons in their order.
// When none is left, the problem names the first silent display, or the first failing one if none
// was silent.
TEST(Display, ChoiceTakesWhatAnswers) {
  using A = shell::DisplayAnswer;
  const std::string none = "No display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  struct Case {
    const char* name;
    Opt qpa, display, wayland, session;
    // What the two probes answer in this case, x for any X display and w for any Wayland one,
    // whether or not it is set.
    A x, w;
    std::string platform;  // empty: not usable
    std::string problem;
  };
  const A ok = A::kAnswers, silent = A::kSilent, gone = A::kAbsent;
  // In "session: the silent one is named", Wayland comes first but is gone, and X is silent, so
  // the message is about :5. In "nothing set" both probes would answer, yet nothing is usable,
  // because without a candidate neither is asked. Asking for xcb without DISPLAY gets its own
  // message only while WAYLAND_DISPLAY is set; with neither set, the general one is used.
  const Case cases[] = {
      {"X11 alone", {}, ":5", {}, {}, ok, gone, "xcb", ""},
      {"X server silent", {}, ":5", {}, {}, silent, ok, "", "Display :5 does not answer"},
      {"X server gone", {}, ":5", {}, {}, gone, ok, "", "Cannot open display :5"},
      {"Wayland silent",
       {},
       {},
       "wayland-0",
       {},
       ok,
       silent,
       "",
       "Wayland display wayland-0 does not answer"},
      {"Wayland gone", {}, {}, "wayland-0", {}, ok, gone, "", "Cannot open Wayland display wayland-0"},
      {"session: Wayland silent beside X", {}, ":5", "wayland-0", "wayland", ok, silent, "xcb", ""},
      {"session: X silent beside Wayland", {}, ":5", "wayland-0", "x11", silent, ok, "wayland", ""},
      {"session: the silent one is named",
       {},
       ":5",
       "wayland-0",
       "wayland",
       silent,
       gone,
       "",
       "Display :5 does not answer"},
      {"session: the first silent one",
       {},
       ":5",
       "wayland-0",
       "wayland",
       silent,
       silent,
       "",
       "Wayland display wayland-0 does not answer"},
      {"session: neither there",
       {},
       ":5",
       "wayland-0",
       "wayland",
       gone,
       gone,
       "",
       "Cannot open Wayland display wayland-0"},
      // QT_QPA_PLATFORM: the whole list goes to Qt, without what did not answer.
      {"list: both answer", "wayland;xcb", ":5", "wayland-0", {}, ok, ok, "wayland;xcb", ""},
      {"list: a silent compositor", "wayland;xcb", ":5", "wayland-0", {}, ok, silent, "xcb", ""},
      {"list: a silent X server", "xcb;offscreen", ":5", {}, {}, silent, ok, "offscreen", ""},
      {"list: none answers",
       "wayland;xcb",
       ":5",
       "wayland-1",
       {},
       gone,
       gone,
       "",
       "Cannot open Wayland display wayland-1"},
      {"list: an unknown name fails only itself", "garbage;xcb", ":5", {}, {}, ok, ok, "xcb", ""},
      {"list: an unknown name alone",
       "garbage",
       ":5",
       {},
       {},
       ok,
       ok,
       "",
       "Qt has no platform plugin garbage"},
      {"list: options kept",
       "wayland:option;xcb;minimal",
       ":5",
       "wayland-0",
       {},
       ok,
       ok,
       "wayland:option;xcb;minimal",
       ""},
      {"a list naming nothing, X there", ";;;", ":5", {}, {}, ok, ok, "xcb", ""},
      {"a list naming nothing, X silent", ";;;", ":5", {}, {}, silent, ok, "", "Display :5 does not answer"},
      {"a list naming nothing, nothing set", ";;;", {}, {}, {}, ok, ok, "", none},
      {"xcb asked, no DISPLAY",
       "xcb",
       {},
       "wayland-0",
       {},
       ok,
       ok,
       "",
       "Cannot open display: DISPLAY is not set"},
      {"xcb asked, no display at all", "xcb", {}, {}, {}, ok, ok, "", none},
      {"wayland asked, nothing set, wayland-0 gone", "wayland", {}, {}, {}, ok, gone, "", none},
      {"nothing set", {}, {}, {}, {}, ok, ok, "", none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counts the probes by kind and name, so that an X and a Wayland display of the same name
    // would stay apart.
    std::map<std::string, int> asked;
    // No desktop is given, so GNOME's preference for X11 plays no part and the session type alone
    // can change the order.
    const auto choice = shell::ChooseDisplay({c.qpa, c.display, c.wayland, c.session, {}, false},
                                             {[&](const std::string& display) {
                                                ++asked["x " + display];
                                                return c.x;
                                              },
                                              [&](const std::string& socket) {
                                                ++asked["wayland " + socket];
                                                return c.w;
                                              },
                                              [](const std::string& name) { return name != "garbage"; }});
    EXPECT_EQ(choice.usable, !c.platform.empty());
    EXPECT_EQ(choice.platform, c.platform);
    EXPECT_EQ(choice.problem, c.problem);
    // Only displays that were asked are in the map, so this allows a display to be passed over but
    // not to be asked twice.
    for (const auto& [display, times] : asked) EXPECT_EQ(times, 1) << display;
  }
}

TEST(Display, EachDisplayIsAskedOnceAndAPlatformWithoutPluginNotAtAll) {
  std::vector<std::string> asked;
  const auto choice =
      shell::ChooseDisplay({"wayland;xcb;wayland-egl;xcb:opt", ":5", "wayland-0", {}, {}, false},
                           {[&](const std::string& display) {
                              asked.push_back("x " + display);
                              return shell::DisplayAnswer::kSilent;
                            },
                            [&](const std::string& socket) {
                              asked.push_back("wayland " + socket);
                              return shell::DisplayAnswer::kAnswers;
                            },
                            [](const std::string& name) { return name != "wayland"; }});
  EXPECT_EQ(choice.platform, "wayland-egl");
  // The order matters too: X is asked first, because the "wayland" entry ahead of it never reached
  // its probe.
  EXPECT_EQ(asked, (std::vector<std::string>{"x :5", "wayland wayland-0"}));
}
