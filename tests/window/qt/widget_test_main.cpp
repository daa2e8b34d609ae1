// SPDX-License-Identifier: MIT
// One application object, with the program's look, for every widget test; Qt's offscreen
// platform unless the caller chose another. The tests start in the classic colours whatever
// desktop they run on: the tests of the desktop's colours set them themselves.
#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/application.h"
#include "widgets/widgets.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  unsetenv("XDG_CURRENT_DESKTOP");
  shell::TApplication app("TarvikProject");
  app.SetTitle("Tarvik Demo Program");
  widgets::SetUpWidgets(app.QtApp());
  return RUN_ALL_TESTS();
}
