// SPDX-License-Identifier: MIT
// GNOME's settings read ahead at start and watched later: a change that comes between the
// read and the watch is reported once the watch is made, none is reported where nothing
// changed, and the readers see the current values after the read-ahead. Real GSettings over
// GIO's memory backend, whose changes this test makes in-process: the session bus and dconf
// are the end-to-end tests' part.
#include <gio/gio.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "desktop_settings/gnome_colours.h"
#include "desktop_settings/gnome_read_ahead.h"
#include "desktop_settings/gnome_region.h"

namespace {

// GNOME's desktop and the memory backend, before anything in the process asks GIO.
class GnomeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
  }
};
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GnomeEnvironment);

// What the settings panel does, from the test's own settings object.
void SetString(const char* schema, const char* key, const char* value) {
  std::unique_ptr<GSettings, decltype(&g_object_unref)> settings(g_settings_new(schema), &g_object_unref);
  ASSERT_TRUE(g_settings_set_string(settings.get(), key, value));
}

// Runs what GLib's default main context has ready, as Qt's event loop would.
void RunMainContext() {
  for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

struct Case {
  const char* what;
  bool change_before_watch;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class ReadAheadThenWatch : public ::testing::TestWithParam<Case> {};

// The read at start, on its thread, joined when the object goes.
void ReadAhead() { const desktop_settings::GnomeReadAhead ahead; }

TEST_P(ReadAheadThenWatch, RegionChangeBeforeTheWatchIsReportedOnce) {
  SetString("org.gnome.system.locale", "region", "en_US.UTF-8");
  ReadAhead();
  if (GetParam().change_before_watch) SetString("org.gnome.system.locale", "region", "de_DE.UTF-8");
  RunMainContext();
  int calls = 0;
  const desktop_settings::GnomeRegionWatch watch([&calls] { ++calls; });
  ASSERT_TRUE(watch.Active());
  RunMainContext();
  EXPECT_EQ(calls, GetParam().change_before_watch ? 1 : 0);
  // The watch goes on following live changes.
  SetString("org.gnome.system.locale", "region", "fr_FR.UTF-8");
  RunMainContext();
  EXPECT_EQ(calls, GetParam().change_before_watch ? 2 : 1);
  EXPECT_EQ(desktop_settings::GnomeRegion(), "fr_FR.UTF-8");
}

TEST_P(ReadAheadThenWatch, ColourChangeAfterTheFirstPaletteIsReportedOnce) {
  SetString("org.gnome.desktop.interface", "color-scheme", "default");
  const desktop_settings::GnomeReadAhead ahead;
  // The first palette's read waits for the read-ahead and sees the value in force.
  SetString("org.gnome.desktop.interface", "color-scheme", "prefer-light");
  EXPECT_EQ(desktop_settings::ReadGnomeColours().colour_scheme, "prefer-light");
  if (GetParam().change_before_watch) SetString("org.gnome.desktop.interface", "color-scheme", "prefer-dark");
  RunMainContext();
  int calls = 0;
  const desktop_settings::GnomeColourWatch watch([&calls] { ++calls; });
  ASSERT_TRUE(watch.Active());
  RunMainContext();
  EXPECT_EQ(calls, GetParam().change_before_watch ? 1 : 0);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& param) { return param.param.what; }

INSTANTIATE_TEST_SUITE_P(Changes, ReadAheadThenWatch,
                         ::testing::Values(Case{"ChangedBetween", true}, Case{"Unchanged", false}), CaseName);

}  // namespace
