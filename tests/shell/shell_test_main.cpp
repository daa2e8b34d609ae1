// SPDX-License-Identifier: MIT
// One application object for all shell tests, on Qt's offscreen platform unless the caller
// chose another.
#include <gtest/gtest.h>

#include <cstdlib>

#include "desktop_settings/settings_watch.h"
#include "shell/application.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  desktop_settings::InstallHangupPipe();
  shell::TApplication app("tarvik_shell_tests");
  app.SetTitle("Tarvik Demo Program");
  return RUN_ALL_TESTS();
}
