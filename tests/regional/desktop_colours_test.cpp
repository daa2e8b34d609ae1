// The desktop's colour scheme as the program reads it: GNOME's two switches, KDE's colour
// groups in kdeglobals (its colour values, its groups taken only whole), and the choice by
// the running desktop from the real file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "regional/desktop_colours.h"
#include "support/support.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using regional::ColourPair;
using regional::DesktopColours;
using regional::Rgb;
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
       {Case{"default", false, Scheme::Classic}, Case{"prefer-light", false, Scheme::Classic},
        Case{"prefer-dark", false, Scheme::Dark}, Case{"", false, Scheme::Classic},
        Case{"default", true, Scheme::HighContrast}, Case{"prefer-light", true, Scheme::HighContrast},
        Case{"prefer-dark", true, Scheme::HighContrastInverse}}) {
    SCOPED_TRACE(std::string(c.scheme) + (c.high_contrast ? " + high contrast" : ""));
    EXPECT_EQ(regional::GnomeColoursOf(c.scheme, c.high_contrast).scheme, c.want);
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
    const auto got = regional::ParseKdeColour(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.want);
    }
  }
}

TEST(DesktopColours, KdeGroupsCountOnlyWhole) {
  const DesktopColours breeze = regional::KdeColoursFromText(kBreezeDark);
  EXPECT_EQ(breeze.scheme, Scheme::Kde);
  EXPECT_EQ(breeze.window, (ColourPair{{42, 46, 50}, {252, 252, 252}}));
  EXPECT_EQ(breeze.button, (ColourPair{{49, 54, 59}, {252, 252, 252}}));
  EXPECT_EQ(breeze.view, (ColourPair{{27, 30, 32}, {252, 252, 252}}));
  EXPECT_EQ(breeze.selection, (ColourPair{{61, 174, 233}, {252, 252, 252}}));
  EXPECT_EQ(breeze.tooltip, (ColourPair{{49, 54, 59}, {252, 252, 252}}));

  // A group without its text colour, or with a broken one, leaves that pair to the classic
  // colours: a dark background must not get the classic black text.
  const DesktopColours partial = regional::KdeColoursFromText(
      "[Colors:Window]\nBackgroundNormal=42,46,50\n"
      "[Colors:Button]\nBackgroundNormal=49,54,59\nForegroundNormal=white\n"
      "[Colors:View]\nBackgroundNormal=27,30,32\nForegroundNormal=252,252,252\n"
      "ForegroundNormal[$d]\n");
  EXPECT_EQ(partial.scheme, Scheme::Classic);
  EXPECT_FALSE(partial.window || partial.button || partial.view);

  // A later entry wins, as in KConfig; a localised one is left aside.
  const DesktopColours later = regional::KdeColoursFromText(
      "[Colors:View]\nBackgroundNormal=1,1,1\nForegroundNormal=2,2,2\nBackgroundNormal[de]=9,9,9\n"
      "BackgroundNormal=3,3,3\n");
  EXPECT_EQ(later.view, (ColourPair{{3, 3, 3}, {2, 2, 2}}));
  EXPECT_FALSE(later.window);

  // No colour groups at all: the desktop says nothing.
  EXPECT_EQ(regional::KdeColoursFromText("[General]\nColorScheme=BreezeDark\n").scheme, Scheme::Classic);
  EXPECT_EQ(regional::KdeColoursFromText("").scheme, Scheme::Classic);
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
  EXPECT_EQ(regional::CurrentDesktopColours().scheme, Scheme::Kde);
  EXPECT_EQ(regional::DesktopColourFiles(), std::vector<std::string>{Kdeglobals().string()});

  // The same file means nothing to another desktop.
  setenv("XDG_CURRENT_DESKTOP", "sway", 1);
  EXPECT_EQ(regional::CurrentDesktopColours().scheme, Scheme::Classic);
  EXPECT_TRUE(regional::DesktopColourFiles().empty());
  unsetenv("XDG_CURRENT_DESKTOP");
  EXPECT_EQ(regional::CurrentDesktopColours().scheme, Scheme::Classic);

  // A FIFO in the file's place must not stop the window: it reads as nothing said.
  setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
  fs::remove(Kdeglobals());
  ASSERT_EQ(mkfifo(Kdeglobals().c_str(), 0600), 0);
  EXPECT_EQ(regional::CurrentDesktopColours().scheme, Scheme::Classic);
  fs::remove(Kdeglobals());
  EXPECT_EQ(regional::CurrentDesktopColours().scheme, Scheme::Classic);
}

}  // namespace
