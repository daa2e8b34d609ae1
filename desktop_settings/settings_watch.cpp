// SPDX-License-Identifier: MIT
#include "desktop_settings/settings_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <array>
#include <cerrno>
#include <chrono>

#include "desktop_settings/current_desktop.h"
#include "desktop_settings/gnome_colours.h"
#include "desktop_settings/gnome_region.h"
#include "desktop_settings/kde_formats.h"
#include "desktop_settings/nls.h"

namespace desktop_settings {
namespace {

int g_hangup_pipe[2] = {-1, -1};

void OnSighup(int) {
  const int saved = errno;
  const char byte = 1;
  // Nothing to do when the pipe is full: a refresh is pending anyway.
  [[maybe_unused]] const auto n = write(g_hangup_pipe[1], &byte, 1);
  errno = saved;
}

bool IsDir(const std::string& path) {
  struct stat st = {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st = {};
  return stat(path.c_str(), &st) == 0;
}

constexpr uint32_t kEntryEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE;
constexpr uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF;
// The next try where the folders kept changing under Arm().
constexpr std::chrono::milliseconds kRearmDelay(50);

}  // namespace

void InstallHangupPipe() {
  if (g_hangup_pipe[0] >= 0) return;
  if (pipe2(g_hangup_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction sa = {};
  sa.sa_handler = OnSighup;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &sa, nullptr);
}

std::vector<std::string> RegionalSettingsFiles() {
  std::vector<std::string> files;
  if (CurrentDesktop() == Desktop::Kde) {
    // KDE replaces the file by rename, which the folder's watch sees.
    const std::string plasma = PlasmaLocalercPath();
    if (!plasma.empty()) files.push_back(plasma);
  }
  const std::string user = UserLocaleConfPath();
  if (!user.empty()) files.push_back(user);
  files.emplace_back("/etc/locale.conf");
  files.emplace_back("/etc/default/locale");
  return files;
}

SettingsWatcher::SettingsWatcher(std::vector<std::string> files, std::function<void()> on_change,
                                 QObject* parent, Hangup hangup)
    : QObject(parent),
      files_(std::move(files)),
      on_change_(std::move(on_change)),
      inotify_fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (inotify_fd_.valid()) {
    Rearm();
    inotify_notifier_ = new QSocketNotifier(inotify_fd_.get(), QSocketNotifier::Read, this);
    connect(inotify_notifier_, &QSocketNotifier::activated, this, &SettingsWatcher::OnInotify);
  }
  if (hangup == Hangup::kFollow && g_hangup_pipe[0] >= 0) {
    hangup_notifier_ = new QSocketNotifier(g_hangup_pipe[0], QSocketNotifier::Read, this);
    connect(hangup_notifier_, &QSocketNotifier::activated, this, &SettingsWatcher::OnHangup);
  }
}

SettingsWatcher::~SettingsWatcher() = default;

void SettingsWatcher::FollowDesktopFormats() {
  if (gnome_ || CurrentDesktop() != Desktop::Gnome) return;
  // Nothing to follow where the schema is missing.
  auto watch = std::make_unique<GnomeRegionWatch>([this] { Notify(); });
  if (watch->Active()) gnome_ = std::move(watch);
}

void SettingsWatcher::FollowDesktopColours() {
  if (gnome_colours_ || CurrentDesktop() != Desktop::Gnome) return;
  auto watch = std::make_unique<GnomeColourWatch>([this] { Notify(); });
  if (watch->Active()) gnome_colours_ = std::move(watch);
}

// (Re)builds the watches: each file's folder, or, where that folder does not exist (yet),
// its nearest existing ancestor, filtered on the name of the next folder on the way. The
// folders may be renamed or replaced between a look and a watch (a burst of renames of
// ~/.config): a folder that is gone by the time of its watch is taken one up, and a next
// folder that turned up before its ancestor's watch was in place is gone down to again, so
// that no file is left unwatched. False when a file could not be settled that way: its
// ancestor's watch stands, and Arm() should run again shortly.
bool SettingsWatcher::Arm() {
  constexpr int kAttempts = 8;
  // A folder that stays watched keeps its watch (inotify hands back the same descriptor),
  // so that no event falls between a removal and a new watch.
  std::vector<Watch> next;
  std::vector<int> added;
  bool settled = true;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
      base::PathParts at = base::SplitPath(files_[i]);  // a folder, and the entry in it that matters
      bool is_target = true;
      int wd = -1;
      for (;;) {
        wd = inotify_add_watch(inotify_fd_.get(), at.folder.c_str(), kEntryEvents | kSelfEvents | IN_ONLYDIR);
        if (wd >= 0 || at.folder == "/" || at.folder == ".") break;
        at = base::SplitPath(at.folder);
        is_target = false;
      }
      if (wd < 0) break;
      added.push_back(wd);
      // From now on the next folder's arrival is announced; one that came before is gone
      // down to at once.
      const bool arrived = !is_target && IsDir(at.folder + "/" + at.name);
      if (!arrived || attempt == kAttempts) {
        next.push_back({wd, at.folder, at.name, is_target, i});
        settled = settled && !arrived;
        break;
      }
    }
  }
  const auto kept = [&next](int wd) {
    for (const auto& w : next)
      if (w.wd == wd) return true;
    return false;
  };
  for (const auto& old : watches_)
    if (!kept(old.wd)) inotify_rm_watch(inotify_fd_.get(), old.wd);
  for (const int wd : added)
    if (!kept(wd)) inotify_rm_watch(inotify_fd_.get(), wd);
  watches_ = std::move(next);
  return settled;
}

void SettingsWatcher::OnInotify() {
  bool changed = false;
  bool rearm = false;
  alignas(inotify_event) std::array<char, 16384> buf{};
  for (;;) {
    const ssize_t n = base::RetryOnEintr([&] { return read(inotify_fd_.get(), buf.data(), buf.size()); });
    if (n <= 0) break;
    for (ssize_t off = 0; off < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buf.data() + off);
      off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      if (ev->mask & IN_Q_OVERFLOW) {
        // Events were lost: any of them may have been a change.
        changed = rearm = true;
        continue;
      }
      if (ev->mask & (kSelfEvents | IN_IGNORED)) {
        // A watched folder went away; the end of a watch we dropped ourselves is no news.
        for (const auto& w : watches_) rearm = rearm || w.wd == ev->wd;
        continue;
      }
      const std::string name = ev->len > 0 ? std::string(ev->name) : std::string();
      for (const auto& w : watches_) {
        if (w.wd != ev->wd || w.name != name) continue;
        if (w.is_target)
          changed = true;
        else
          rearm = true;  // a folder on the way appeared or went
      }
    }
  }
  if (rearm) changed = Rearm() || changed;
  if (changed) Notify();
}

bool SettingsWatcher::Rearm() {
  // Each file's folder as watched before: a file whose folder is watched anew (it was
  // renamed back, or replaced by another) may have changed before that watch was in place.
  std::vector<int> before(files_.size(), -1);
  for (const auto& w : watches_)
    if (w.is_target) before[w.file] = w.wd;
  if (!Arm())
    QTimer::singleShot(kRearmDelay, this, [this] {
      if (Rearm()) Notify();
    });
  std::vector<int> after(files_.size(), -1);
  for (const auto& w : watches_)
    if (w.is_target) after[w.file] = w.wd;
  bool changed = false;
  for (std::size_t i = 0; i < files_.size(); ++i)
    if (after[i] != before[i] && Exists(files_[i])) changed = true;
  return changed;
}

void SettingsWatcher::OnHangup() {
  std::array<char, 64> buf{};
  bool any = false;
  while (base::RetryOnEintr([&] { return read(g_hangup_pipe[0], buf.data(), buf.size()); }) > 0) any = true;
  if (any) Notify();
}

void SettingsWatcher::Notify() {
  if (pending_) return;
  pending_ = true;
  QMetaObject::invokeMethod(this, &SettingsWatcher::RunCallback, Qt::QueuedConnection);
}

void SettingsWatcher::RunCallback() {
  pending_ = false;
  if (!on_change_) return;
  // Nothing may unwind through the event loop: a refresh that fails changes nothing.
  try {
    on_change_();
  } catch (...) {  // NOLINT(bugprone-empty-catch): nothing may unwind through the event loop
  }
}

}  // namespace desktop_settings
