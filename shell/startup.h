// SPDX-License-Identifier: MIT
// Start-up of the program: the choice of display before Qt starts, and the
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
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/peer_probe.h"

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

// How Qt is to reach the display, decided from the environment before Qt starts.
struct DisplayChoice {
  // Whether a display is there at all.
  bool usable = false;
  // The Qt platforms to start on, as QT_QPA_PLATFORM names them (options included, several
  // separated by ";", which Qt tries in order); each of them answered.
  std::string platform;
  // Why there is none, when not usable.
  std::string problem;
  // Why this platform, for the diagnostics that the user may ask for.
  std::string reason;
  // The probe's connection to the X server, to be held until Qt has its own: an X
  // server whose last client leaves resets itself, and refuses connections meanwhile.
  std::shared_ptr<void> held;
};

// The environment values that the choice reads (nothing: unset or empty).
struct DisplayEnvironment {
  std::optional<std::string> qt_qpa_platform;
  std::optional<std::string> display;
  std::optional<std::string> wayland_display;
  std::optional<std::string> session_type;     // XDG_SESSION_TYPE
  std::optional<std::string> current_desktop;  // XDG_CURRENT_DESKTOP
  // Qt's Wayland platform has a title bar in GNOME's own style (Qt 6.8's Adwaita
  // decoration plugin), which it takes by itself on GNOME.
  bool gnome_title_bar = false;
};

// What a Qt platform needs to start.
enum class DisplayNeed {
  kX11,      // the X server of DISPLAY (xcb)
  kWayland,  // a Wayland compositor (wayland, wayland-egl, ...)
  kNothing,  // no display (offscreen, minimal, vnc, ...): Qt's to start
};

// One platform that Qt may be handed, with the display it needs.
struct DisplayCandidate {
  std::string platform;  // as QT_QPA_PLATFORM names it, options included
  DisplayNeed need = DisplayNeed::kNothing;
  // DISPLAY for kX11 (nothing: unset), the compositor's socket name or path for kWayland.
  std::optional<std::string> display;

  bool operator==(const DisplayCandidate&) const = default;
};

// The platforms to try, in order, and why.
struct DisplayCandidates {
  std::vector<DisplayCandidate> candidates;
  // QT_QPA_PLATFORM's list: Qt gets every one of them that answers, and tries them in
  // order itself. Otherwise (the program's own choice) the first that answers alone.
  bool user_list = false;
  std::string reason;
};

// The rule behind ProbeDisplay, the platforms to try as the environment alone gives them.
//
// QT_QPA_PLATFORM, when it names a platform, is honoured as Qt honours it: a list separated
// by ";" whose empty entries name nothing, a platform's options after a ":". One that names
// none (";;;") counts as unset, as an empty one does.
//
// Otherwise only DISPLAY gives X11 and only WAYLAND_DISPLAY gives Wayland. With both, in a
// Wayland session (a session type other than x11), the program takes the path on which its
// window is sharp at the desktop's scale and wears the desktop's own title bar:
//  - natively on Wayland, where the compositor scales the window's own high-density
//    buffers. A compositor that draws title bars (KWin, sway and the other wlroots ones)
//    then draws the window's, through the xdg-decoration protocol; and on GNOME, whose
//    compositor draws none, Qt 6.8's Adwaita title bar stands in for it;
//  - through Xwayland on GNOME where Qt has no such title bar (Qt 6.4): natively Qt would draw
//    its own plain one there. GNOME's mutter draws the frames of X11 windows, and its
//    settings daemon gives X11 programs Xft.dpi for the scale, which Qt's xcb platform turns
//    into the window's device pixel ratio: sharp and at the desktop's size.
// Whether a compositor draws title bars can only be known once connected to it, so the
// desktop's name decides; a desktop that is not GNOME goes natively, as Qt itself would.
// The other platform stands in where the preferred one's display does not answer.
DisplayCandidates ListDisplayCandidates(const DisplayEnvironment& environment);

// How a display answered: base::PeerAnswer's three outcomes.
using DisplayAnswer = base::PeerAnswer;

// The outcomes of reaching the displays and of looking at Qt's plugins.
struct DisplayProbes {
  // How the X server of DISPLAY answers; kAnswers only where it took the program's own
  // connection too.
  std::function<DisplayAnswer(const std::string&)> x_server;
  // How the Wayland compositor of this socket name (or path) answers.
  std::function<DisplayAnswer(const std::string&)> wayland;
  // Whether Qt has a platform plugin of this name (as QT_QPA_PLATFORM names it, without
  // options, in lower case).
  std::function<bool(const std::string&)> qt_platform;
};

// The candidates of ListDisplayCandidates that Qt has a plugin for and whose display
// answers: QT_QPA_PLATFORM's list without the others (an unknown name or a display that
// does not answer fails only itself), or the first of the program's own. A display is asked
// once however many platforms need it. Where none is left, the problem names the first
// display that did not answer (a display that does not answer at all is the start-up error,
// not a hang), or else the first candidate's reason to fail.
DisplayChoice ChooseDisplay(const DisplayEnvironment& environment, const DisplayProbes& probes);

// ChooseDisplay on the process's environment: asks the X server and the Wayland
// compositor, each within about a second on a socket that does not block (the X server's
// reply to a connection's set-up, the compositor's to a first round trip), and makes the
// program's own connection to an X server that answered.
DisplayChoice ProbeDisplay();

// Tells Qt's diagnostics which platform was chosen and why (category
// "tarvik.display", at info level): they reach standard error only where asked for.
void LogDisplayChoice(const DisplayChoice& choice);

// Prints the start-up error text of `error` on standard error.
void PrintStartupError(const std::exception& error);

// Runs the start-up steps and then the message loop with the main window that they return.
// An error that escapes `start_up` is shown in the start-up error box and gives exit code 1;
// otherwise the exit code is the message loop's.
int StartUpAndRun(TApplication& app, const std::function<QWidget&()>& start_up);

}  // namespace shell
