// SPDX-License-Identifier: MIT
#include "shell/startup.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QLibraryInfo>
#include <QWidget>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/posix.h"
#include "shell/application.h"

namespace shell {
namespace {

std::string ExecutableName() {
  const auto path = base::ReadLinkAt(AT_FDCWD, "/proc/self/exe");
  if (path && !path->empty()) return base::SplitPath(*path).name;
  return program_invocation_short_name;
}

bool XServerAnswers() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool ok = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return ok;
}

// A Wayland compositor listens on its socket, and the toolkit has the plugin to talk to it;
// without either the toolkit would abort instead of reporting.
bool WaylandAnswers(const std::string& wayland_display) {
  const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
  if (platforms.entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty()) return false;

  std::string path = wayland_display;
  if (path.front() != '/') {
    const auto runtime_dir = base::NonEmptyEnv("XDG_RUNTIME_DIR");
    if (!runtime_dir) return false;
    path = *runtime_dir + "/" + path;
  }
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const base::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  return fd.valid() && connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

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

DisplayChoice ChooseDisplay(const std::optional<std::string>& qt_qpa_platform,
                            const std::optional<std::string>& display,
                            const std::optional<std::string>& wayland_display,
                            const std::function<bool()>& x_server_answers,
                            const std::function<bool(const std::string&)>& wayland_answers) {
  // A platform that needs no display (the tests' offscreen one) is the caller's to choose.
  // Any other request goes through the probe: where DISPLAY is set the program uses X11
  // even when the desktop asks Qt for Wayland, and a display that does not answer is the
  // start-up error, not the toolkit's abort.
  if (qt_qpa_platform) {
    const std::string name = qt_qpa_platform->substr(0, qt_qpa_platform->find_first_of(":;"));
    if (name == "offscreen" || name == "minimal" || name == "vnc") return {true, "", ""};
  }
  if (display) {
    if (x_server_answers()) return {true, "xcb", ""};
    return {false, "", "Cannot open display " + *display};
  }
  if (wayland_display) {
    if (wayland_answers(*wayland_display)) return {true, "wayland", ""};
    return {false, "", "Cannot open Wayland display " + *wayland_display};
  }
  return {false, "", "No display: neither DISPLAY nor WAYLAND_DISPLAY is set"};
}

DisplayChoice ProbeDisplay() {
  return ChooseDisplay(base::NonEmptyEnv("QT_QPA_PLATFORM"), base::NonEmptyEnv("DISPLAY"),
                       base::NonEmptyEnv("WAYLAND_DISPLAY"), XServerAnswers, WaylandAnswers);
}

void PrintStartupError(const std::exception& error) {
  const std::string text = StartupErrorText(error) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void ShowStartupError(const std::exception& error) {
  ShowErrorBox("Application Error", StartupErrorText(error));
}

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
