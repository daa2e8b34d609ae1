#!/bin/bash
# SPDX-License-Identifier: MIT
# Cinnamon: the GTK theme of org.cinnamon.desktop.interface gtk-theme (set with the gsettings
# client, as Cinnamon's Themes settings set it), which Cinnamon's settings daemon
# (csd-xsettings) publishes over XSETTINGS, under muffin. Qt's GTK 3 platform theme loads
# GTK; the window takes the theme's colours, light, dark and high contrast, and follows a
# switch while it runs.
source "$(dirname "$0")/lib.sh"
source "$E2E_DIR/lib/x11_desktops.sh"
e2e_init_session_bus "$@"
e2e_need_gtk_theme

desktop_set() {
  gsettings set org.cinnamon.desktop.interface gtk-theme "$1" || e2e_fail "gsettings could not set the theme $1"
}
desktop_start() {
  desktop_set "$DESKTOP_FIRST"
  e2e_desktop_bg csd-xsettings csd-xsettings
  e2e_desktop_bg muffin muffin --replace --sm-disable
}

e2e_x11_desktop_run X-Cinnamon \
  light=Adwaita=246,245,244 \
  high-contrast=HighContrast=253,253,252 \
  dark=Adwaita-dark=53,53,53
