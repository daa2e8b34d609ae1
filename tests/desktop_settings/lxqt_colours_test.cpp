// SPDX-License-Identifier: MIT
// Which desktop's colours the program follows, by XDG_CURRENT_DESKTOP, and LXQt's palette
// in lxqt.conf: its pairs taken only whole, LXQt's default for the rest, the user's file
// before the system's.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_settings/desktop_colours.h"
#include "desktop_settings/lxqt_colours.h"
#include "support/support.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using desktop_settings::ColourPair;
using desktop_settings::Rgb;
using Scheme = desktop_settings::DesktopColours::Scheme;

namespace {

// A dark palette as LXQt's Appearance settings write it, among the file's other groups.
constexpr const char* kLxqtDark = R"([General]
icon_theme=papirus-dark
theme=dark

[Palette]
base_color=#232629
highlight_color=#3daee9
highlighted_text_color=#fcfcfc
link_color=#2980b9
text_color=#fcfcfc
window_color=#31363b
window_text_color=#fcfcfc

[Qt]
style=Fusion
)";

TEST(LxqtColours, PaletteOfTheFile) {
  const auto dark = desktop_settings::LxqtColoursFromText(kLxqtDark);
  EXPECT_EQ(dark.scheme, Scheme::Groups);
  const ColourPair window{{49, 54, 59}, {252, 252, 252}};
  EXPECT_EQ(dark.window, window);
  EXPECT_EQ(dark.button, window);
  EXPECT_EQ(dark.tooltip, window);
  EXPECT_EQ(dark.view, (ColourPair{{35, 38, 41}, {252, 252, 252}}));
  EXPECT_EQ(dark.selection, (ColourPair{{61, 174, 233}, {252, 252, 252}}));

  // Nothing set, or a pair that is not whole or not a colour: LXQt's default for that pair.
  const auto defaults = desktop_settings::LxqtDefaults();
  EXPECT_EQ(desktop_settings::LxqtColoursFromText("[General]\ntheme=frost\n").window, defaults.window);
  const auto half = desktop_settings::LxqtColoursFromText(
      "[Palette]\nwindow_color=#000000\nbase_color=black\ntext_color=#ffffff\n"
      "highlight_color=255,255,0\nhighlighted_text_color=#000000\n");
  EXPECT_EQ(half.window, defaults.window);
  EXPECT_EQ(half.view, defaults.view);
  EXPECT_EQ(half.selection, (ColourPair{{255, 255, 0}, {0, 0, 0}}));
}

TEST(LxqtColours, RunningLxqtReadsTheUsersFileThenTheSystems) {
  EnvGuard env;
  env.Keep("XDG_CURRENT_DESKTOP");
  TempFolder folder{"lxqt"};
  const fs::path user = fs::path(folder.path()) / "user";
  const fs::path system = fs::path(folder.path()) / "system";
  env.Set("XDG_CONFIG_HOME", user.string());
  env.Set("XDG_CONFIG_DIRS", system.string());
  setenv("XDG_CURRENT_DESKTOP", "LXQt", 1);
  const std::vector<std::string> files{(user / "lxqt/lxqt.conf").string(),
                                       (system / "lxqt/lxqt.conf").string()};
  EXPECT_EQ(desktop_settings::DesktopColourFiles(), files);

  EXPECT_EQ(desktop_settings::CurrentDesktopColours().window, desktop_settings::LxqtDefaults().window);
  fs::create_directories(system / "lxqt");
  WriteFile(system / "lxqt/lxqt.conf", kLxqtDark);
  EXPECT_EQ(desktop_settings::CurrentDesktopColours().window, (ColourPair{{49, 54, 59}, {252, 252, 252}}));
  // The user's palette wins; a user's file without one leaves the system's.
  fs::create_directories(user / "lxqt");
  WriteFile(user / "lxqt/lxqt.conf", "[General]\ntheme=frost\n");
  EXPECT_EQ(desktop_settings::CurrentDesktopColours().window, (ColourPair{{49, 54, 59}, {252, 252, 252}}));
  WriteFile(user / "lxqt/lxqt.conf", "[Palette]\nwindow_color=#000000\nwindow_text_color=#ffffff\n");
  EXPECT_EQ(desktop_settings::CurrentDesktopColours().window, (ColourPair{{0, 0, 0}, {255, 255, 255}}));

  // On Xfce the widgets ask Qt's platform theme; no file tells anything there.
  setenv("XDG_CURRENT_DESKTOP", "XFCE", 1);
  EXPECT_EQ(desktop_settings::CurrentDesktopColours().scheme, Scheme::PlatformTheme);
  EXPECT_TRUE(desktop_settings::DesktopColourFiles().empty());
}

}  // namespace
