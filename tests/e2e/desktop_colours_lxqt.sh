#!/bin/bash
# SPDX-License-Identifier: MIT
# LXQt: the palette that LXQt's Appearance settings write into ~/.config/lxqt/lxqt.conf
# (replaced whole, as Qt's settings save it), under openbox, LXQt's usual window manager.
# Nothing set is LXQt's default, Qt's light palette; a dark palette and a high-contrast one
# (white on black) are followed while the program runs.
source "$(dirname "$0")/lib.sh"
source "$E2E_DIR/lib/x11_desktops.sh"
e2e_init_session_bus "$@"

# The palettes, as lxqt-config-appearance writes them.
palette() {
  case $1 in
    default) ;;
    dark) printf '[Palette]\nbase_color=#232629\nhighlight_color=#3daee9\nhighlighted_text_color=#fcfcfc\n'
          printf 'text_color=#fcfcfc\nwindow_color=#31363b\nwindow_text_color=#fcfcfc\n' ;;
    contrast) printf '[Palette]\nbase_color=#000000\nhighlight_color=#ffff00\nhighlighted_text_color=#000000\n'
              printf 'text_color=#ffffff\nwindow_color=#000000\nwindow_text_color=#ffffff\n' ;;
  esac
}
desktop_set() {
  mkdir -p "$XDG_CONFIG_HOME/lxqt"
  { printf '[General]\ntheme=frost\n\n'; palette "$1"; } >"$XDG_CONFIG_HOME/lxqt/lxqt.conf.new"
  mv "$XDG_CONFIG_HOME/lxqt/lxqt.conf.new" "$XDG_CONFIG_HOME/lxqt/lxqt.conf"
}
desktop_start() {
  desktop_set "$DESKTOP_FIRST"
  e2e_desktop_bg openbox openbox --sm-disable
}

e2e_x11_desktop_run LXQt \
  light=default=239,239,239 \
  dark=dark=49,54,59 \
  high-contrast=contrast=0,0,0
