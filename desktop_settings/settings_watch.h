// SPDX-License-Identifier: MIT
// The announcement that the system's settings changed, the counterpart of the settings
// broadcast that the program was designed for.
//
// Three roads lead to it: a change of one of the watched configuration files (watched with
// inotify, also when their folder does not exist yet; on KDE Plasma its plasma-localerc and
// kdeglobals are among them), a change of GNOME's formats or colour setting (GSettings'
// "changed" signal, which GLib's main context delivers: Qt's event loop runs that context),
// and SIGHUP sent to the process, the Unix way to say "settings changed, read them again".
// Whatever arrives together runs the callback once, on the user-interface thread, from the
// event loop; also while a modal box is open, never in the middle of a handler.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/posix.h"

class QSocketNotifier;

namespace desktop_settings {

class GnomeColourWatch;
class GnomeRegionWatch;

// Installs the SIGHUP handler and its close-on-exec self-pipe. Call once, before Qt starts;
// the handler only writes a byte into the pipe.
void InstallHangupPipe();

// The files whose change counts as a settings change: on KDE Plasma the user's
// plasma-localerc, then the user's locale.conf, /etc/locale.conf and /etc/default/locale.
std::vector<std::string> RegionalSettingsFiles();

class SettingsWatcher : public QObject {
  Q_OBJECT

 public:
  // Whether SIGHUP counts: the pipe has one reader, the watcher of the regional settings.
  enum class Hangup { kFollow, kIgnore };

  // Watches `files` (absolute paths) and, unless told otherwise, the SIGHUP pipe, if
  // installed.
  SettingsWatcher(std::vector<std::string> files, std::function<void()> on_change, QObject* parent = nullptr,
                  Hangup hangup = Hangup::kFollow);
  ~SettingsWatcher() override;

  SettingsWatcher(const SettingsWatcher&) = delete;
  SettingsWatcher& operator=(const SettingsWatcher&) = delete;

  // On GNOME, a change of its formats setting counts as well; elsewhere, or where GNOME's
  // schema is not installed, nothing changes.
  void FollowDesktopFormats();
  // On GNOME, a change of its colour scheme or high-contrast switch counts as well.
  void FollowDesktopColours();

 private:
  struct Watch {
    int wd;
    std::string dir;
    std::string name;  // the entry in dir that matters
    bool is_target;    // the watched file itself, or a folder on the way to it
    std::size_t file;  // index into files_
  };

  bool Arm();
  // Arm() again; whether a file may have changed meanwhile.
  bool Rearm();
  void OnInotify();
  void OnHangup();
  // Asks for one run of the callback from the event loop, unless one is already asked for.
  void Notify();
  void RunCallback();

  std::vector<std::string> files_;
  std::function<void()> on_change_;
  base::UniqueFd inotify_fd_;
  std::vector<Watch> watches_;
  QSocketNotifier* inotify_notifier_ = nullptr;
  QSocketNotifier* hangup_notifier_ = nullptr;
  std::unique_ptr<GnomeRegionWatch> gnome_;
  std::unique_ptr<GnomeColourWatch> gnome_colours_;
  bool pending_ = false;
};

}  // namespace desktop_settings
