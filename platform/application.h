// The application object: title, help file, the message loop, the error box, and the guard
// through which every handler runs.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

class QApplication;
class QWidget;

namespace platform {

class TApplication {
 public:
  // Creates the toolkit's application object with the program name as its only argument,
  // puts LC_NUMERIC back to "C", sets the fixed look and silences the toolkit's messages.
  explicit TApplication(const char* program_name);
  ~TApplication();

  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  void SetTitle(const std::string& title);
  const std::string& Title() const { return title_; }
  void SetHelpFile(const std::string& path);
  const std::string& HelpFile() const { return help_file_; }

  // Shows the topic with this context number from the help file; true when the help
  // system took the request.
  bool ShowHelpTopic(int context);

  // Shows the message of an error that escaped a handler in the error box.
  void ReportError(const std::exception& error);

  // Runs a handler; any exception it throws ends it and goes to ReportError.
  void Guard(const std::function<void()>& handler) noexcept;

  // Shows the main window and runs the message loop until it closes; the exit code.
  int Run(QWidget& main_window);
  // Ends the message loop (closing the main window does this).
  void Terminate();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string title_;
  std::string help_file_;
};

// The one application object of the process, while it exists.
extern TApplication* Application;

}  // namespace platform
