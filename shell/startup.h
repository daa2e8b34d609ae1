// SPDX-License-Identifier: MIT
// Start-up of the program: the choice of display before the toolkit starts, and the
// last-resort report of an error raised before the message loop runs.
//
// An error during start-up meets no handler guard. It is shown in the "Application Error"
// box with the text
//   Exception <class> in module <file> at <address>.
//   <message><"." unless the message is empty or ends in one>
// where <file> is the name, without folders, of the module that holds the code address
// at which the error was raised and <address> that address relative to the module's start,
// as eight or more upper-case hex digits. The process then ends with exit code 1. Where no
// display opens at all, the same text goes to standard error instead.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "base/exceptions.h"

class QWidget;

namespace shell {

class TApplication;

// No display could be opened for the program's window.
class EDisplayError : public base::Exception {
 public:
  using base::Exception::Exception;
  const char* ClassName() const override { return "EDisplayError"; }
};

// The text of the start-up error box for an error.
std::string StartupErrorText(const std::exception& error);

// How the toolkit is to reach the display, decided from the environment before the
// toolkit starts.
struct DisplayChoice {
  // Whether a display is there at all.
  bool usable = false;
  // The toolkit platform to use; empty: leave the choice to the toolkit (and to a
  // QT_QPA_PLATFORM that the caller set).
  std::string platform;
  // Why there is none, when not usable.
  std::string problem;
};

// The rule behind ProbeDisplay, on given environment values (nothing: unset or empty) and
// the outcomes of reaching the X server or the Wayland compositor. Where DISPLAY is set the
// X11 platform is used, also on a Wayland desktop and whatever QT_QPA_PLATFORM asks for,
// unless that names a platform that needs no display (offscreen, minimal, vnc). Without
// DISPLAY, a Wayland compositor that answers is used.
DisplayChoice ChooseDisplay(const std::optional<std::string>& qt_qpa_platform,
                            const std::optional<std::string>& display,
                            const std::optional<std::string>& wayland_display,
                            const std::function<bool()>& x_server_answers,
                            const std::function<bool(const std::string&)>& wayland_answers);

// ChooseDisplay on the process's environment: connects to the X server (and disconnects at
// once), or to the Wayland compositor's socket when the toolkit has its Wayland plugin.
DisplayChoice ProbeDisplay();

// Prints the start-up error text of `error` on standard error.
void PrintStartupError(const std::exception& error);

// Shows the start-up error box for `error`: caption "Application Error", error icon, one
// OK button, modal for the whole program. Needs the application object.
void ShowStartupError(const std::exception& error);

// Runs the start-up steps and then the message loop with the main window that they return.
// An error that escapes `start_up` is shown in the start-up error box and gives exit code 1;
// otherwise the exit code is the message loop's.
int StartUpAndRun(TApplication& app, const std::function<QWidget&()>& start_up);

}  // namespace shell
