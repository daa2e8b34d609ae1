#!/bin/bash
# SPDX-License-Identifier: MIT
# Xfce: the GTK theme that xfsettingsd publishes (XSETTINGS Net/ThemeName, set with
# xfconf-query as Xfce's Appearance dialog sets it), under xfwm4. Qt's GTK 3 platform theme
# loads GTK; the window takes the theme's colours, light, dark, high contrast and its
# inverse, and follows a switch while it runs. The faces are the themes' own window colours
# (theme_bg_color) in GTK 3.24.
source "$(dirname "$0")/lib.sh"
source "$E2E_DIR/lib/x11_desktops.sh"
e2e_init_session_bus "$@"
e2e_need_gtk_theme

desktop_set() {
  xfconf-query -c xsettings -p /Net/ThemeName -n -t string -s "$1" || e2e_fail "xfconf-query could not set $1"
}
desktop_start() {
  desktop_set "$DESKTOP_FIRST"
  e2e_desktop_bg xfsettingsd xfsettingsd --no-daemon
  e2e_desktop_bg xfwm4 xfwm4 --compositor=off
}

e2e_x11_desktop_run XFCE \
  light=Adwaita=246,245,244 \
  dark=Adwaita-dark=53,53,53 \
  high-contrast=HighContrast=253,253,252 \
  inverse=HighContrastInverse=48,48,48
