// SPDX-License-Identifier: MIT
// Which desktop XDG_CURRENT_DESKTOP names: the one rule that the formats, the colours and
// the display path at start all ask.
#include "desktop_settings/current_desktop.h"

#include <gtest/gtest.h>

namespace {

using desktop_settings::Desktop;

TEST(CurrentDesktop, TheFirstKnownEntryDecidesWhateverItsCase) {
  struct Case {
    const char* list;
    Desktop want;
  };
  for (const Case& c : {
           Case{"GNOME", Desktop::Gnome},
           Case{"gnome", Desktop::Gnome},
           Case{"ubuntu:GNOME", Desktop::Gnome},
           Case{"Budgie:GNOME", Desktop::Gnome},
           Case{"GNOME-Flashback:GNOME", Desktop::Gnome},
           Case{"KDE", Desktop::Kde},
           Case{"KDE:GNOME", Desktop::Kde},
           Case{"GNOME:KDE", Desktop::Gnome},
           Case{"LXQt", Desktop::Lxqt},
           Case{"lxqt", Desktop::Lxqt},
           Case{"XFCE", Desktop::Gtk},
           Case{"MATE", Desktop::Gtk},
           Case{"X-Cinnamon", Desktop::Gtk},
           Case{"X-CINNAMON", Desktop::Gtk},
           Case{"LXDE", Desktop::Gtk},
           Case{"Unity", Desktop::Gtk},
           Case{"XFCE:GNOME", Desktop::Gtk},
           Case{"sway:KDE", Desktop::Kde},
           // A name that merely contains a known one, an empty entry, nothing at all.
           Case{"XFCE4", Desktop::Other},
           Case{"GNOME-Flashback", Desktop::Other},
           Case{"::", Desktop::Other},
           Case{"sway", Desktop::Other},
           Case{"", Desktop::Other},
       }) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(desktop_settings::DesktopOf(c.list), c.want);
  }
}

}  // namespace
