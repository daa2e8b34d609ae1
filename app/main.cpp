// SPDX-License-Identifier: MIT
// TarvikProject: the program's entry point. It wires the parts together and runs the loop;
// the program takes no command line.
#include <QWidget>
#include <chrono>
#include <memory>

#include "desktop_settings/desktop_colours.h"
#include "desktop_settings/glib_log.h"
#include "desktop_settings/gnome_read_ahead.h"
#include "desktop_settings/settings_watch.h"
#include "settings/dec_symbol.h"
#include "shell/application.h"
#include "shell/bus_hello.h"
#include "shell/startup.h"
#include "widgets/classic_look.h"
#include "widgets/platform_theme.h"
#include "widgets/title_bar_scheme.h"
#include "widgets/widgets.h"
#include "window/qt/form1_window.h"
#include "window/tform1.h"

int main() {
  // DecSymbol already holds the regional setting: it is loaded while the program loads.

  // SIGHUP announces a settings change; its pipe must exist before Qt's threads.
  desktop_settings::InstallHangupPipe();
  // Nothing is logged: GLib's messages (of the desktop's settings, of Qt's
  // plug-ins) are dropped from the start, as the application object drops Qt's
  // unless the user asks for them.
  desktop_settings::DropGLibMessages();

  // A desktop bus that does not answer would hold Qt's start for as long as it
  // stays so: it counts as no bus, found out before anything of Qt asks for it.
  shell::PassOverSilentBuses(std::chrono::seconds(1));
  // On GNOME, its colours and formats are read on a thread of their own while Qt connects to
  // the display (GIO, dconf and a bus connection of their own: tens of milliseconds); the
  // first palette waits for it. Only after the buses are weighed: a silent one would hold it.
  const desktop_settings::GnomeReadAhead gnome_read_ahead;

  // The platform: the user's QT_QPA_PLATFORM, or the path on which the window is sharp and
  // wears the desktop's title bar (ChooseDisplay). Without a display Qt would
  // abort: say why and end with the start-up code.
  shell::DisplayChoice display = shell::ProbeDisplay();
  if (!display.usable) {
    shell::PrintStartupError(shell::EDisplayError(display.problem));
    return 1;
  }

  widgets::ChoosePlatformTheme();
  shell::TApplication app("TarvikProject", display.platform);
  shell::LogDisplayChoice(display);
  // Qt has its own connection now: the probe's may go.
  display.held.reset();
  app.SetDesktopEntry(TARVIK_APP_ID);
  widgets::SetUpWidgets(app.QtApp());

  std::unique_ptr<Form1Window> window;
  std::unique_ptr<TForm1> form;
  std::unique_ptr<desktop_settings::SettingsWatcher> watcher;
  std::unique_ptr<desktop_settings::SettingsWatcher> look_watcher;
  const int exit_code = shell::StartUpAndRun(app, [&]() -> QWidget& {
    app.SetTitle("Tarvik Demo Program");
    app.SetHelpFile(TARVIK_HELP_FILE);
    window = std::make_unique<Form1Window>(app);
    form = std::make_unique<TForm1>(window->Ops());
    window->Bind(*form);
    watcher = std::make_unique<desktop_settings::SettingsWatcher>(desktop_settings::RegionalSettingsFiles(),
                                                                  [&app] {
                                                                    RefreshDecSymbol();
                                                                    // SIGHUP asks for everything to be read
                                                                    // again, the colours too.
                                                                    widgets::ApplyDesktopLook(app.QtApp());
                                                                  });
    watcher->FollowDesktopFormats();
    // A change of the colours alone leaves the decimal symbol be: a refresh would replace
    // the symbol that the user selected in the window.
    look_watcher = std::make_unique<desktop_settings::SettingsWatcher>(
        desktop_settings::DesktopColourFiles(), [&app] { widgets::ApplyDesktopLook(app.QtApp()); }, nullptr,
        desktop_settings::SettingsWatcher::Hangup::kIgnore);
    look_watcher->FollowDesktopColours();
    widgets::FollowTitleBarScheme(*window);
    return *window;
  });

  // The main window goes first; the application object then tells help that it may go.
  look_watcher.reset();
  watcher.reset();
  window.reset();
  form.reset();
  return exit_code;
}
