// SPDX-License-Identifier: MIT
// The desktop's colour scheme as the program reads it: GNOME's two switches, KDE's colour
// groups in kdeglobals (its colour values, its groups taken only whole, Breeze's defaults
// for the rest), and the choice by the running desktop from the real file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "desktop_settings/desktop_colours.h"
#include "support/support.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using desktop_settings::ColourPair;
using desktop_settings::DesktopColours;
using desktop_settings::Rgb;
using Scheme = DesktopColours::Scheme;

namespace {

// Breeze Dark as KDE Plasma writes it into kdeglobals (its real values), with a few of the
// keys that the program leaves aside.
constexpr const char* kBreezeDark = R"([ColorEffects:Disabled]
Color=56,56,56

[Colors:Button]
BackgroundAlternate=30,87,116
BackgroundNormal=49,54,59
ForegroundInactive=161,169,177
ForegroundNormal=252,252,252

[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=252,252,252

[Colors:Tooltip]
BackgroundNormal=49,54,59
ForegroundNormal=252,252,252

[Colors:View]
BackgroundAlternate=35,38,41
BackgroundNormal=27,30,32
ForegroundNormal=252,252,252

[Colors:Window]
BackgroundNormal=42,46,50
ForegroundNormal=252,252,252

[General]
ColorScheme=BreezeDark
)";

TEST(DesktopColours, GnomeSwitches) {
  struct Case {
    const char* scheme;
    bool high_contrast;
    Scheme want;
  };
  for (const Case& c :
       {Case{"default", false, Scheme::Light}, Case{"prefer-light", false, Scheme::Light},
        Case{"prefer-dark", false, Scheme::Dark}, Case{"", false, Scheme::Light},
        Case{"default", true, Scheme::HighContrast}, Case{"prefer-light", true, Scheme::HighContrast},
        Case{"prefer-dark", true, Scheme::HighContrastInverse}}) {
    SCOPED_TRACE(std::string(c.scheme) + (c.high_contrast ? " + high contrast" : ""));
    EXPECT_EQ(desktop_settings::GnomeColoursOf(c.scheme, c.high_contrast).scheme, c.want);
  }
}

TEST(DesktopColours, KdeColourValues) {
  struct Case {
    const char* text;
    std::optional<Rgb> want;
  };
  for (const Case& c :
       {Case{"252,252,252", Rgb{252, 252, 252}}, Case{" 61 , 174 ,233 ", Rgb{61, 174, 233}},
        Case{"1,2,3,128", Rgb{1, 2, 3}}, Case{"#3daee9", Rgb{0x3d, 0xae, 0xe9}},
        Case{"0,0,256", std::nullopt}, Case{"1,2", std::nullopt}, Case{"1,2,3,4,5", std::nullopt},
        Case{"-1,2,3", std::nullopt}, Case{"1,,3", std::nullopt}, Case{"a,b,c", std::nullopt},
        Case{"#3daee", std::nullopt}, Case{"#3daeeg", std::nullopt}, Case{"", std::nullopt}}) {
    SCOPED_TRACE(c.text);
    const auto got = desktop_settings::ParseKdeColour(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.want);
    }
  }
}

TEST(DesktopColours, KdeGroupsCountOnlyWhole) {
  const DesktopColours breeze = desktop_settings::KdeColoursFromText(kBreezeDark);
  EXPECT_EQ(breeze.scheme, Scheme::Kde);
  EXPECT_EQ(breeze.window, (ColourPair{{42, 46, 50}, {252, 252, 252}}));
  EXPECT_EQ(breeze.button, (ColourPair{{49, 54, 59}, {252, 252, 252}}));
  EXPECT_EQ(breeze.view, (ColourPair{{27, 30, 32}, {252, 252, 252}}));
  EXPECT_EQ(breeze.selection, (ColourPair{{61, 174, 233}, {252, 252, 252}}));
  EXPECT_EQ(breeze.tooltip, (ColourPair{{49, 54, 59}, {252, 252, 252}}));

  // A group without its text colour, or with a broken one, is Breeze's default, as KDE's
  // own colour-scheme code has it: a dark background must not get Breeze's dark text.
  const DesktopColours breeze_defaults = desktop_settings::BreezeDefaults();
  EXPECT_EQ(breeze_defaults.window, (ColourPair{{239, 240, 241}, {35, 38, 41}}));
  EXPECT_EQ(breeze_defaults.view, (ColourPair{{255, 255, 255}, {35, 38, 41}}));
  const DesktopColours partial = desktop_settings::KdeColoursFromText(
      "[Colors:Window]\nBackgroundNormal=42,46,50\n"
      "[Colors:Button]\nBackgroundNormal=49,54,59\nForegroundNormal=white\n"
      "[Colors:View]\nBackgroundNormal=27,30,32\nForegroundNormal=252,252,252\n"
      "ForegroundNormal[$d]\n");
  EXPECT_EQ(partial.scheme, Scheme::Kde);
  EXPECT_EQ(partial.window, breeze_defaults.window);
  EXPECT_EQ(partial.button, breeze_defaults.button);
  // (KConfig's "[$d]" deletes the key: the view's text colour is gone too.)
  EXPECT_EQ(partial.view, breeze_defaults.view);
  EXPECT_EQ(partial.selection, breeze_defaults.selection);

  // A later entry wins, as in KConfig; a localised one is left aside.
  const DesktopColours later = desktop_settings::KdeColoursFromText(
      "[Colors:View]\nBackgroundNormal=1,1,1\nForegroundNormal=2,2,2\nBackgroundNormal[de]=9,9,9\n"
      "BackgroundNormal=3,3,3\n");
  EXPECT_EQ(later.view, (ColourPair{{3, 3, 3}, {2, 2, 2}}));
  EXPECT_EQ(later.window, breeze_defaults.window);

  // No colour groups at all (a new account): Breeze's defaults, every group of them.
  for (const char* text : {"[General]\nColorScheme=BreezeDark\n", ""}) {
    const DesktopColours none = desktop_settings::KdeColoursFromText(text);
    EXPECT_EQ(none.scheme, Scheme::Kde);
    EXPECT_EQ(none.window, breeze_defaults.window);
    EXPECT_EQ(none.button, breeze_defaults.button);
    EXPECT_EQ(none.view, breeze_defaults.view);
    EXPECT_EQ(none.selection, breeze_defaults.selection);
    EXPECT_EQ(none.tooltip, breeze_defaults.tooltip);
  }
}

// The running desktop's choice from the real file in $XDG_CONFIG_HOME; the environment is
// put back afterwards.
class RunningDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.Keep("XDG_CURRENT_DESKTOP");
    env_.Set("XDG_CONFIG_HOME", dir_.string());
  }
  fs::path Kdeglobals() const { return dir_ / "kdeglobals"; }

  TempFolder folder_{"colours"};
  fs::path dir_ = folder_.path();
  EnvGuard env_;
};

TEST_F(RunningDesktop, KdeReadsKdeglobalsOthersNothing) {
  WriteFile(Kdeglobals(), kBreezeDark);
  setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
  EXPECT_EQ(desktop_settings::CurrentDesktopColours().window, (ColourPair{{42, 46, 50}, {252, 252, 252}}));
  EXPECT_EQ(desktop_settings::DesktopColourFiles(), std::vector<std::string>{Kdeglobals().string()});

  // The same file means nothing to another desktop.
  setenv("XDG_CURRENT_DESKTOP", "sway", 1);
  EXPECT_EQ(desktop_settings::CurrentDesktopColours().scheme, Scheme::Classic);
  EXPECT_TRUE(desktop_settings::DesktopColourFiles().empty());
  unsetenv("XDG_CURRENT_DESKTOP");
  EXPECT_EQ(desktop_settings::CurrentDesktopColours().scheme, Scheme::Classic);

  // A FIFO in the file's place must not stop the window: it reads as nothing set, and KDE's
  // default is Breeze; so does no file at all.
  setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
  fs::remove(Kdeglobals());
  ASSERT_EQ(mkfifo(Kdeglobals().c_str(), 0600), 0);
  EXPECT_EQ(desktop_settings::CurrentDesktopColours().window, desktop_settings::BreezeDefaults().window);
  fs::remove(Kdeglobals());
  EXPECT_EQ(desktop_settings::CurrentDesktopColours().window, desktop_settings::BreezeDefaults().window);
}

}  // namespace
