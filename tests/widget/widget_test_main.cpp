// One application object, with the program's look, for every widget test; Qt's offscreen
// platform unless the caller chose another.
#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/application.h"
#include "widgets/widgets.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::TApplication app("TarvikProject");
  app.SetTitle("Tarvik Demo Program");
  platform::SetUpWidgets(app.QtApp());
  return RUN_ALL_TESTS();
}
