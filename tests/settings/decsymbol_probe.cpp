// SPDX-License-Identifier: MIT
// Prints the decimal symbol as the program loads it at start, for the tests of the start-up
// load and the refresh. Modes:
//   (none)    the start-up value
//   refresh   then one refresh
//   user-default
//             then the locale that the user's default names, and one refresh
//   watch     then runs an event loop with the real settings watcher (SIGHUP and the
//             desktop's formats setting included), printing the symbol after every refresh
//             until killed
#include <QCoreApplication>
#include <cstdio>
#include <cstring>

#include "desktop_settings/nls.h"
#include "desktop_settings/settings_watch.h"
#include "settings/dec_symbol.h"

namespace {
void Print(const char* what) {
  std::printf("%s %02X\n", what, static_cast<unsigned char>(DecSymbol));
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  Print("start");
  const char* mode = argc > 1 ? argv[1] : "";
  if (std::strcmp(mode, "refresh") == 0) {
    RefreshDecSymbol();
    Print("refresh");
  } else if (std::strcmp(mode, "user-default") == 0) {
    std::printf("user-default %s\n", desktop_settings::UserDefaultLocale().c_str());
    RefreshDecSymbol();
    Print("refresh");
  } else if (std::strcmp(mode, "watch") == 0) {
    desktop_settings::InstallHangupPipe();
    int qargc = 1;
    QCoreApplication app(qargc, argv);
    desktop_settings::SettingsWatcher watcher(desktop_settings::RegionalSettingsFiles(), [] {
      RefreshDecSymbol();
      Print("refresh");
    });
    watcher.FollowDesktopFormats();
    Print("ready");
    return QCoreApplication::exec();
  }
  return 0;
}
