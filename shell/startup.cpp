// SPDX-License-Identifier: MIT
#include "shell/startup.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/posix.h"
#include "base/strings.h"
#include "shell/application.h"
#include "x11/connection.h"

namespace shell {
namespace {

Q_LOGGING_CATEGORY(DisplayLog, "tarvik.display", QtInfoMsg)

std::string ExecutableName() {
  const auto path = base::ReadLinkAt(AT_FDCWD, "/proc/self/exe");
  if (path && !path->empty()) return base::SplitPath(*path).name;
  return program_invocation_short_name;
}

// The folders in which Qt looks for its plugins: QT_PLUGIN_PATH's, then its own.
QStringList QtPluginFolders() {
  QStringList folders;
  if (const auto paths = base::NonEmptyEnv("QT_PLUGIN_PATH"))
    folders = QString::fromLocal8Bit(paths->c_str()).split(u':', Qt::SkipEmptyParts);
  folders << QLibraryInfo::path(QLibraryInfo::PluginsPath);
  return folders;
}

bool QtHasPlugin(const QString& kind, const QStringList& file_patterns) {
  QStringList folders = QtPluginFolders();
  if (kind == QStringLiteral("platforms")) {
    if (const auto path = base::NonEmptyEnv("QT_QPA_PLATFORM_PLUGIN_PATH"))
      folders.prepend(QString::fromLocal8Bit(path->c_str()) + QStringLiteral("/.."));
  }
  for (const QString& folder : folders) {
    if (!QDir(folder + u'/' + kind).entryList(file_patterns, QDir::Files).isEmpty()) return true;
  }
  return false;
}

// A Wayland compositor listens on its socket, and Qt has the plugin to talk to it;
// without either Qt would abort instead of reporting.
bool WaylandAnswers(const std::string& wayland_display) {
  if (!QtHasPlugin(QStringLiteral("platforms"), {QStringLiteral("libqwayland*.so")})) return false;

  std::string path = wayland_display;
  if (path.front() != '/') {
    const auto runtime_dir = base::NonEmptyEnv("XDG_RUNTIME_DIR");
    if (!runtime_dir) return false;
    path = *runtime_dir + "/" + path;
  }
  const auto address = base::UnixSocketAddress(path);
  if (!address) return false;
  const base::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  return fd.valid() && connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
}

// Qt 6.8's Adwaita title bar, or QGnomePlatform's, both of which Qt's Wayland platform
// takes by itself on GNOME.
bool QtHasGnomeTitleBar() {
  return QtHasPlugin(QStringLiteral("wayland-decoration-client"),
                     {QStringLiteral("libadwaita.so"), QStringLiteral("libqgnomeplatformdecoration.so")});
}

// Whether XDG_CURRENT_DESKTOP, a list separated by ":", names GNOME (as "ubuntu:GNOME" does).
bool NamesGnome(const std::optional<std::string>& current_desktop) {
  if (!current_desktop) return false;
  constexpr std::string_view kGnome = "gnome";
  // ASCII only, whatever the locale: the names are ASCII.
  const auto same = [](char c, char lower) { return (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) == lower; };
  for (const std::string_view name : base::SplitList(*current_desktop, ':')) {
    if (std::equal(name.begin(), name.end(), kGnome.begin(), kGnome.end(), same)) return true;
  }
  return false;
}

// The platform's name without its options ("wayland" of "wayland:option").
std::string_view PlatformName(std::string_view entry) { return entry.substr(0, entry.find(':')); }

bool IsWayland(std::string_view name) { return name.substr(0, 7) == "wayland"; }

}  // namespace

std::string StartupErrorText(const std::exception& error) {
  const auto* own = dynamic_cast<const base::Exception*>(&error);
  const std::string class_name = own != nullptr ? own->ClassName() : "Exception";
  const std::string message = own != nullptr ? own->Message() : error.what();
  const void* address = own != nullptr ? own->Address() : nullptr;

  std::string module = ExecutableName();
  std::uintptr_t offset = 0;
  Dl_info info{};
  if (address != nullptr && dladdr(address, &info) != 0) {
    if (info.dli_fname != nullptr && *info.dli_fname != '\0') module = base::SplitPath(info.dli_fname).name;
    offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  } else if (address != nullptr) {
    offset = reinterpret_cast<std::uintptr_t>(address);
  }

  char hex[2 * sizeof(std::uintptr_t) + 1];
  std::snprintf(hex, sizeof hex, "%08llX", static_cast<unsigned long long>(offset));

  std::string text = "Exception " + class_name + " in module " + module + " at " + hex + ".\n" + message;
  if (!message.empty() && message.back() != '.') text += '.';
  return text;
}

DisplayChoice ChooseDisplay(const DisplayEnvironment& environment, const DisplayProbes& probes) {
  const auto& display = environment.display;
  const auto& wayland_display = environment.wayland_display;
  const std::string no_display = "No display: neither DISPLAY nor WAYLAND_DISPLAY is set";

  // The platforms to try, in order, and why they come in that order.
  std::vector<std::string> candidates;
  std::string reason;
  if (environment.qt_qpa_platform) {
    reason = "QT_QPA_PLATFORM";
    std::string_view rest = *environment.qt_qpa_platform;
    while (!rest.empty()) {
      const std::size_t end = rest.find(';');
      if (end != 0) candidates.emplace_back(rest.substr(0, end));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  } else if (display && wayland_display && environment.session_type != "x11") {
    if (NamesGnome(environment.current_desktop) && !probes.gnome_title_bar()) {
      reason = "GNOME's Wayland session, where Qt has no GNOME title bar: through Xwayland";
      candidates = {"xcb", "wayland"};
    } else {
      reason = NamesGnome(environment.current_desktop)
                   ? "GNOME's Wayland session, with Qt's Adwaita title bar: natively"
                   : "a Wayland session: natively";
      candidates = {"wayland", "xcb"};
    }
  } else if (display) {
    reason = "DISPLAY";
    candidates = {"xcb"};
    if (wayland_display) candidates.emplace_back("wayland");
  } else if (wayland_display) {
    reason = "WAYLAND_DISPLAY";
    candidates = {"wayland"};
  } else {
    return {false, "", no_display, "", nullptr};
  }

  // The first platform whose display answers; the first one's problem where none does.
  std::string problem;
  const auto note = [&problem](const std::string& text) {
    if (problem.empty()) problem = text;
  };
  for (const std::string& candidate : candidates) {
    const std::string_view name = PlatformName(candidate);
    if (name == "xcb") {
      if (!display) {
        note(wayland_display ? "Cannot open display: DISPLAY is not set" : no_display);
      } else if (probes.x_server_answers()) {
        return {true, candidate, "", reason, nullptr};
      } else {
        note("Cannot open display " + *display);
      }
    } else if (IsWayland(name)) {
      // Without WAYLAND_DISPLAY, libwayland-client tries "wayland-0".
      const std::string socket = wayland_display.value_or("wayland-0");
      if (probes.wayland_answers(socket)) return {true, candidate, "", reason, nullptr};
      note(!display && !wayland_display ? no_display : "Cannot open Wayland display " + socket);
    } else {
      // A platform that needs no display (offscreen, minimal, vnc, ...) is Qt's to start.
      return {true, candidate, "", reason, nullptr};
    }
  }
  return {false, "", problem.empty() ? no_display : problem, "", nullptr};
}

DisplayChoice ProbeDisplay() {
  std::shared_ptr<void> x_connection;
  const auto x_server_answers = [&x_connection] {
    x_connection = x11::Connect();
    return x_connection != nullptr;
  };
  DisplayChoice choice =
      ChooseDisplay({base::NonEmptyEnv("QT_QPA_PLATFORM"), base::NonEmptyEnv("DISPLAY"),
                     base::NonEmptyEnv("WAYLAND_DISPLAY"), base::NonEmptyEnv("XDG_SESSION_TYPE"),
                     base::NonEmptyEnv("XDG_CURRENT_DESKTOP")},
                    {x_server_answers, WaylandAnswers, QtHasGnomeTitleBar});
  if (PlatformName(choice.platform) == "xcb") choice.held = x_connection;
  return choice;
}

void LogDisplayChoice(const DisplayChoice& choice) {
  qCInfo(DisplayLog, "Platform %s, chosen by %s",
         choice.platform.empty() ? "(Qt's own)" : choice.platform.c_str(), choice.reason.c_str());
}

void PrintStartupError(const std::exception& error) {
  const std::string text = StartupErrorText(error) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

namespace {

// Shows the start-up error box for `error`: caption "Application Error", error icon, one
// OK button, modal for the whole program. Needs the application object.
void ShowStartupError(const std::exception& error) {
  ShowErrorBox("Application Error", StartupErrorText(error));
}

}  // namespace

int StartUpAndRun(TApplication& app, const std::function<QWidget&()>& start_up) {
  QWidget* main_window = nullptr;
  try {
    main_window = &start_up();
  } catch (const std::exception& e) {
    ShowStartupError(e);
    return 1;
  } catch (...) {
    ShowStartupError(base::Exception(""));
    return 1;
  }
  return app.Run(*main_window);
}

}  // namespace shell
