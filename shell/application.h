// SPDX-License-Identifier: MIT
// The application object: title, help file, the message loop, the error box, and the guard
// through which every handler runs.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

class QApplication;
class QWidget;

namespace shell {

class HelpWindow;

class TApplication {
 public:
  // Creates Qt's application object with the program name as its only argument,
  // puts LC_NUMERIC back to "C" and silences Qt's messages unless they are asked for
  // (QtDiagnosticsAsked). (The fixed look is ApplyDesktopLook's, of the widgets.)
  // A non-empty `qpa_platform` names the Qt platform to start on (as ProbeDisplay
  // chose it); the environment that programs started later inherit is left as it was.
  explicit TApplication(const char* program_name, const std::string& qpa_platform = {});
  // Closes the help window (the help system's "quit"), then ends Qt.
  ~TApplication();

  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  QApplication& QtApp();

  // Names the program by its desktop entry's id (the entry's file name without ".desktop"),
  // before its first window is made: a native Wayland window carries it as its app id and
  // an X11 window as its desktop-file hints, by which docks and task switchers find the
  // entry's name and icon. The window's title and WM_CLASS stay as they are.
  void SetDesktopEntry(const std::string& desktop_entry_id);

  // The title captions every error box; the main window shows it as its icon name.
  void SetTitle(const std::string& title);
  const std::string& Title() const { return title_; }
  void SetHelpFile(const std::string& path);
  const std::string& HelpFile() const { return help_file_; }

  // Shows the topic with this context number from the help file in the modeless help
  // window; true when the help window took the request (false: no help file is set).
  // A missing file or topic is reported in the help window itself.
  bool ShowHelpTopic(int context);
  // Tells the help system that the program no longer needs it: closes the help window.
  void HelpQuit();
  // The help window, once a topic was requested.
  HelpWindow* Help() const;

  // Shows the message of an error that escaped a handler in the error box captioned with
  // the title; a period is appended when the message's last character lies above ".".
  void ReportError(const std::exception& error);

  // Runs a handler; any exception it throws ends it and goes to ReportError.
  void Guard(const std::function<void()>& handler) noexcept;

  // Shows the main window and runs the message loop until the main window closes or
  // Terminate is called; the exit code.
  int Run(QWidget& main_window);
  // Ends the message loop.
  void Terminate();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string title_;
  std::string help_file_;
};

// The one application object of the process, while it exists.
extern TApplication* Application;

// A modal error box: error icon, one OK button, caption and text shown as plain text,
// exactly as given (Windows-1252). Ctrl+C in the box copies caption, text and button with
// lines of dashes between them, as Windows does. It opens inside the screen's work area,
// centred over `over` (the main window) where that is shown.
void ShowErrorBox(const std::string& caption, const std::string& text, const QWidget* over = nullptr);

}  // namespace shell
