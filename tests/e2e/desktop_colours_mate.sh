#!/bin/bash
# SPDX-License-Identifier: MIT
# MATE: the GTK theme of org.mate.interface gtk-theme (set with the gsettings client, as
# MATE's Appearance dialog sets it), which mate-settings-daemon publishes over XSETTINGS,
# under marco. Qt's GTK 3 platform theme loads GTK; the window takes the theme's colours,
# light, dark and high contrast, and follows a switch while it runs.
source "$(dirname "$0")/lib.sh"
source "$E2E_DIR/lib/x11_desktops.sh"
e2e_init_session_bus "$@"
e2e_need_gtk_theme

desktop_set() {
  gsettings set org.mate.interface gtk-theme "$1" || e2e_fail "gsettings could not set the theme $1"
}
desktop_start() {
  desktop_set "$DESKTOP_FIRST"
  gsettings set org.mate.Marco.general compositing-manager false
  # The settings daemon would publish the X server's own density (Xvfb's is about 100 dpi),
  # which Qt follows; at 96 the controls are where the test looks for them.
  gsettings set org.mate.font-rendering dpi 96
  # On PATH in Debian 12, among the helper programs (/usr/libexec) in Debian 13.
  local daemon
  daemon=$(command -v mate-settings-daemon || echo /usr/libexec/mate-settings-daemon)
  e2e_desktop_bg mate-settings-daemon "$daemon"
  e2e_desktop_bg marco marco --no-composite
}

e2e_x11_desktop_run MATE \
  dark=Adwaita-dark=53,53,53 \
  light=Adwaita=246,245,244 \
  high-contrast=HighContrast=253,253,252
