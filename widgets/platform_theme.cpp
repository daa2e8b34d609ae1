// SPDX-License-Identifier: MIT
#include "widgets/platform_theme.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/posix.h"
#include "base/runtime_library.h"
#include "base/user_environment.h"
#include "widgets/classic_look.h"

namespace widgets {
namespace {

using desktop_settings::ColourPair;
using desktop_settings::DesktopColours;
using desktop_settings::Rgb;

// GTK's accessibility bridge is kept off while Qt loads its theme, unless the user (or the
// check of the buses, for a silent accessibility bus) has set the switch already.
constexpr const char* kNoBridge = "NO_AT_BRIDGE";
bool& BridgeKeptOff() {
  static bool kept_off = false;
  return kept_off;
}

// Runs from QCoreApplication's constructor, once Qt's platform integration and its theme
// (and with it GTK, where that theme is Qt's GTK 3 theme) are loaded: the user's value
// comes back.
void RestoreEnvironment() {
  if (BridgeKeptOff()) base::RestoreUserEnv(kNoBridge);
  BridgeKeptOff() = false;
}
Q_COREAPP_STARTUP_FUNCTION(RestoreEnvironment)

// GTK 3's few calls that read a theme's named colours, looked up in the GTK that is already
// in the process: the program does not link GTK, and never loads it itself.
struct GdkRgba {
  double red, green, blue, alpha;
};
struct GtkCalls {
  void* (*window_new)(int type);
  void* (*get_style_context)(void* widget);
  int (*lookup_color)(void* context, const char* name, GdkRgba* colour);
  void (*destroy)(void* widget);
};

Rgb RgbOf(const GdkRgba& c) {
  const auto part = [](double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  return Rgb{part(c.red), part(c.green), part(c.blue)};
}

class ThemeChangeFollower : public QObject {
 public:
  explicit ThemeChangeFollower(QApplication& app) : QObject(&app), app_(app) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Qt sends the change to each of its windows: one look for all of them, from the
    // event loop.
    if (event->type() == QEvent::ThemeChange && watched->isWindowType() && !pending_) {
      pending_ = true;
      QTimer::singleShot(0, this, [this] {
        pending_ = false;
        ApplyDesktopLook(app_);
      });
    }
    return false;
  }

 private:
  QApplication& app_;
  bool pending_ = false;
};

}  // namespace

void ChoosePlatformTheme() {
  if (base::NonEmptyEnv(kNoBridge)) return;  // the user's own setting stands
  base::SetOwnEnv(kNoBridge, "1");
  BridgeKeptOff() = true;
}

std::optional<DesktopColours> GtkThemeColours() {
  // Qt's theme has loaded GTK (or not) by the time the first look is applied.
  static base::RuntimeLibrary gtk("libgtk-3.so.0", base::RuntimeLibrary::Load::kIfLoaded);
  GtkCalls calls{};
  gtk.Bind(calls.window_new, "gtk_window_new");
  gtk.Bind(calls.get_style_context, "gtk_widget_get_style_context");
  gtk.Bind(calls.lookup_color, "gtk_style_context_lookup_color");
  gtk.Bind(calls.destroy, "gtk_widget_destroy");
  std::optional<DesktopColours> out;
  if (gtk.Complete()) {
    // A window that is never shown: its style context resolves the theme's colours as the
    // theme's windows see them.
    void* window = calls.window_new(0 /* GTK_WINDOW_TOPLEVEL */);
    void* context = window != nullptr ? calls.get_style_context(window) : nullptr;
    const auto colour = [&](const char* name) -> std::optional<Rgb> {
      GdkRgba c{};
      if (context == nullptr || calls.lookup_color(context, name, &c) == 0) return std::nullopt;
      return RgbOf(c);
    };
    const auto pair = [&](const char* background, const char* foreground) -> std::optional<ColourPair> {
      const auto b = colour(background);
      const auto f = colour(foreground);
      if (!b || !f) return std::nullopt;
      return ColourPair{*b, *f};
    };
    const auto window_pair = pair("theme_bg_color", "theme_fg_color");
    const auto view = pair("theme_base_color", "theme_text_color");
    const auto selection = pair("theme_selected_bg_color", "theme_selected_fg_color");
    if (window_pair && view && selection) {
      DesktopColours c;
      c.scheme = DesktopColours::Scheme::Groups;
      c.window = c.button = c.tooltip = *window_pair;
      c.view = *view;
      c.selection = *selection;
      out = c;
    }
    if (window != nullptr) calls.destroy(window);
  }
  return out;
}

void FollowPlatformTheme(QApplication& app) {
  static QPointer<QObject> follower;
  if (follower != nullptr && follower->parent() == &app) return;
  follower = new ThemeChangeFollower(app);
  app.installEventFilter(follower);
}

}  // namespace widgets
