// SPDX-License-Identifier: MIT
#include "shell/startup.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QPluginLoader>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/peer_probe.h"
#include "base/posix.h"
#include "base/strings.h"
#include "desktop_settings/current_desktop.h"
#include "shell/application.h"
#include "x11/connection.h"

namespace shell {
namespace {

Q_LOGGING_CATEGORY(DisplayLog, "tarvik.display", QtInfoMsg)

using Clock = std::chrono::steady_clock;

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
  for (const QString& folder : QtPluginFolders()) {
    if (!QDir(folder + u'/' + kind).entryList(file_patterns, QDir::Files).isEmpty()) return true;
  }
  return false;
}

// The names of Qt's platform plugins, in lower case, as their metadata gives them: where Qt
// looks for one (QT_QPA_PLATFORM_PLUGIN_PATH, "platforms" in the plugin folders and beside
// the program), read without loading it.
std::set<std::string> QtPlatformNames() {
  QStringList folders;
  if (const auto path = base::NonEmptyEnv("QT_QPA_PLATFORM_PLUGIN_PATH"))
    folders << QString::fromLocal8Bit(path->c_str());
  for (const QString& folder : QtPluginFolders()) folders << folder + QStringLiteral("/platforms");
  if (const auto program = base::ReadLinkAt(AT_FDCWD, "/proc/self/exe"))
    folders << QString::fromLocal8Bit(base::SplitPath(*program).folder.c_str()) +
                   QStringLiteral("/platforms");
  std::set<std::string> names;
  for (const QString& folder : folders) {
    const QDir dir(folder);
    for (const QString& file : dir.entryList({QStringLiteral("*.so")}, QDir::Files)) {
      const QJsonObject meta_data = QPluginLoader(dir.filePath(file)).metaData();
      if (!meta_data.value(QStringLiteral("IID"))
               .toString()
               .contains(QStringLiteral("QPlatformIntegrationFactoryInterface")))
        continue;
      for (const QJsonValue key :
           meta_data.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray())
        names.insert(key.toString().toLower().toStdString());
    }
  }
  return names;
}

// How the Wayland compositor of `wayland_display` (a socket's name in XDG_RUNTIME_DIR, or
// its path) answers the connection and a first round trip (wl_display.sync), within the
// deadline. libwayland-client and Qt would wait for it without a limit.
DisplayAnswer WaylandAnswer(const std::string& wayland_display, Clock::time_point deadline) {
  std::string path = wayland_display;
  if (path.front() != '/') {
    const auto runtime_dir = base::NonEmptyEnv("XDG_RUNTIME_DIR");
    if (!runtime_dir) return DisplayAnswer::kAbsent;
    path = *runtime_dir + "/" + path;
  }
  const auto address = base::UnixSocketAddress(path);
  if (!address) return DisplayAnswer::kAbsent;
  // The request of the wire protocol, in the machine's byte order: object 1 (wl_display),
  // opcode 0 (sync) with the message's size of 12 bytes in the upper half, the new callback's
  // id 2. The compositor answers with the callback's "done".
  const std::uint32_t sync[3] = {1, 12u << 16, 2};
  char hello[sizeof sync];
  std::memcpy(hello, sync, sizeof sync);
  return base::AskPeer(reinterpret_cast<const sockaddr*>(&*address), sizeof *address,
                       std::string_view(hello, sizeof hello), deadline);
}

// Qt 6.8's Adwaita title bar, or QGnomePlatform's, both of which Qt's Wayland platform
// takes by itself on GNOME.
bool QtHasGnomeTitleBar() {
  return QtHasPlugin(QStringLiteral("wayland-decoration-client"),
                     {QStringLiteral("libadwaita.so"), QStringLiteral("libqgnomeplatformdecoration.so")});
}

// Whether XDG_CURRENT_DESKTOP names GNOME, by the program's one rule for it.
bool NamesGnome(const std::optional<std::string>& current_desktop) {
  return current_desktop && desktop_settings::DesktopOf(*current_desktop) == desktop_settings::Desktop::Gnome;
}

// The platform's name without its options ("wayland" of "wayland:option"), in lower case:
// Qt matches the names of its plugins whatever their case.
std::string PlatformName(std::string_view entry) {
  std::string name(entry.substr(0, entry.find(':')));
  // ASCII only, whatever the locale: the names are ASCII.
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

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

DisplayCandidates ListDisplayCandidates(const DisplayEnvironment& environment) {
  const auto& display = environment.display;
  const auto& wayland_display = environment.wayland_display;
  // Without WAYLAND_DISPLAY, libwayland-client tries "wayland-0".
  const DisplayCandidate x11{"xcb", DisplayNeed::kX11, display};
  const DisplayCandidate wayland{"wayland", DisplayNeed::kWayland, wayland_display.value_or("wayland-0")};

  DisplayCandidates result;
  if (environment.qt_qpa_platform) {
    for (const std::string_view entry : base::SplitList(*environment.qt_qpa_platform, ';')) {
      if (entry.empty()) continue;
      const std::string name = PlatformName(entry);
      DisplayCandidate candidate = name == "xcb" ? x11 : IsWayland(name) ? wayland : DisplayCandidate{};
      candidate.platform = entry;
      result.candidates.push_back(std::move(candidate));
    }
    if (!result.candidates.empty()) {
      result.user_list = true;
      result.reason = "QT_QPA_PLATFORM";
      return result;
    }
  }
  if (display && wayland_display && environment.session_type != "x11") {
    if (NamesGnome(environment.current_desktop) && !environment.gnome_title_bar) {
      result.reason = "GNOME's Wayland session, where Qt has no GNOME title bar: through Xwayland";
      result.candidates = {x11, wayland};
    } else {
      result.reason = NamesGnome(environment.current_desktop)
                          ? "GNOME's Wayland session, with Qt's Adwaita title bar: natively"
                          : "a Wayland session: natively";
      result.candidates = {wayland, x11};
    }
  } else if (display) {
    result.reason = "DISPLAY";
    result.candidates = {x11};
    if (wayland_display) result.candidates.push_back(wayland);
  } else if (wayland_display) {
    result.reason = "WAYLAND_DISPLAY";
    result.candidates = {wayland};
  }
  return result;
}

DisplayChoice ChooseDisplay(const DisplayEnvironment& environment, const DisplayProbes& probes) {
  const std::string no_display = "No display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  const DisplayCandidates list = ListDisplayCandidates(environment);
  if (list.candidates.empty()) return {false, "", no_display, "", nullptr};

  // Each display is asked once, however many platforms need it.
  std::map<std::pair<DisplayNeed, std::string>, DisplayAnswer> answers;
  const auto ask = [&](const DisplayCandidate& candidate) {
    const auto key = std::make_pair(candidate.need, *candidate.display);
    const auto known = answers.find(key);
    if (known != answers.end()) return known->second;
    const DisplayAnswer answer = candidate.need == DisplayNeed::kX11 ? probes.x_server(*candidate.display)
                                                                     : probes.wayland(*candidate.display);
    answers.emplace(key, answer);
    return answer;
  };

  std::vector<std::string> platforms;
  // The first display that did not answer, and the first candidate's problem.
  std::string silent;
  std::string problem;
  const auto note = [&problem](const std::string& text) {
    if (problem.empty()) problem = text;
  };
  for (const DisplayCandidate& candidate : list.candidates) {
    const std::string name = PlatformName(candidate.platform);
    const bool no_display_set = !environment.display && !environment.wayland_display;
    if (candidate.need == DisplayNeed::kX11 && !candidate.display) {
      note(environment.wayland_display ? "Cannot open display: DISPLAY is not set" : no_display);
      continue;
    }
    if (!probes.qt_platform(name)) {
      note("Qt has no platform plugin " + candidate.platform.substr(0, candidate.platform.find(':')));
      continue;
    }
    if (candidate.need != DisplayNeed::kNothing) {
      const DisplayAnswer answer = ask(candidate);
      const bool x11 = candidate.need == DisplayNeed::kX11;
      if (answer == DisplayAnswer::kSilent) {
        if (silent.empty())
          silent = (x11 ? "Display " : "Wayland display ") + *candidate.display + " does not answer";
        continue;
      }
      if (answer == DisplayAnswer::kAbsent) {
        note(x11              ? "Cannot open display " + *candidate.display
             : no_display_set ? no_display
                              : "Cannot open Wayland display " + *candidate.display);
        continue;
      }
    }
    platforms.push_back(candidate.platform);
    if (!list.user_list) break;
  }
  if (platforms.empty()) return {false, "", !silent.empty() ? silent : problem, "", nullptr};
  std::string platform = platforms.front();
  for (std::size_t i = 1; i < platforms.size(); ++i) platform += ";" + platforms[i];
  return {true, platform, "", list.reason, nullptr};
}

DisplayChoice ProbeDisplay() {
  constexpr auto kAnswerTime = std::chrono::seconds(1);
  std::shared_ptr<void> x_connection;
  const auto x_server = [&x_connection, kAnswerTime](const std::string& display) {
    base::UniqueFd probe;
    const DisplayAnswer answer = x11::ProbeServer(display, Clock::now() + kAnswerTime, &probe);
    if (answer != DisplayAnswer::kAnswers) return answer;
    // The server answered: xcb's own connection, with the user's authorization, is made at
    // once, while the probe's still keeps the server from resetting.
    x_connection = x11::Connect();
    return x_connection != nullptr ? DisplayAnswer::kAnswers : DisplayAnswer::kAbsent;
  };
  const auto wayland = [kAnswerTime](const std::string& socket) {
    return WaylandAnswer(socket, Clock::now() + kAnswerTime);
  };
  std::optional<std::set<std::string>> qt_platforms;
  const auto qt_platform = [&qt_platforms](const std::string& name) {
    if (!qt_platforms) qt_platforms = QtPlatformNames();
    return qt_platforms->count(name) > 0;
  };
  const DisplayEnvironment environment{
      base::NonEmptyEnv("QT_QPA_PLATFORM"),     base::NonEmptyEnv("DISPLAY"),
      base::NonEmptyEnv("WAYLAND_DISPLAY"),     base::NonEmptyEnv("XDG_SESSION_TYPE"),
      base::NonEmptyEnv("XDG_CURRENT_DESKTOP"), QtHasGnomeTitleBar()};
  DisplayChoice choice = ChooseDisplay(environment, {x_server, wayland, qt_platform});
  for (const std::string_view entry : base::SplitList(choice.platform, ';')) {
    if (PlatformName(entry) == "xcb") choice.held = x_connection;
  }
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
