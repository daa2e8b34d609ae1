# SPDX-License-Identifier: MIT
# The window's colours under an X11 desktop of Debian, with the desktop's own window manager
# and settings daemon (Xfce, MATE, Cinnamon, LXQt), its theme switched as its settings tools
# switch it. Sourced by the scripts desktop_colours_<desktop>.sh, after lib.sh; each defines
#
#   desktop_start                 # starts the settings daemon and the window manager on the
#                                 # test's X server, in the first scheme of its table
#   desktop_set SETTING           # switches the desktop's theme to SETTING, as the user would
#
# and calls, inside a session bus of its own (e2e_init_session_bus):
#
#   e2e_x11_desktop_run XDG_CURRENT_DESKTOP SCHEME=SETTING=R,G,B...
#       starts the X server, the AT-SPI bus, the desktop and the program; checks that the
#       program's face shows R,G,B in the first scheme from the start and in every other one
#       once switched while it runs (and in the first again at the end), with its label's
#       text at 7:1 and at least two sides of every box and button at 3:1 against the face;
#       that the program is one application on the accessibility bus, with its window in it;
#       and that Exit ends it with 0 and nothing written.
#   e2e_need_gtk_theme            # skips unless Qt's GTK 3 platform theme is found (its
#                                 # plug-in in QT_PLUGIN_PATH or Qt's own plug-in folder)

e2e_need_gtk_theme() {
  local dir
  local dirs=${QT_PLUGIN_PATH:-}:/usr/lib/x86_64-linux-gnu/qt6/plugins:$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null)
  IFS=: read -ra dirs <<<"$dirs"
  for dir in "${dirs[@]}"; do
    [[ -n "$dir" && -e "$dir/platformthemes/libqgtk3.so" ]] && return 0
  done
  echo "SKIP: Qt's GTK 3 platform theme is missing (package qt6-gtk-platformtheme); the test needs it" >&2
  exit "$E2E_SKIP"
}

# Starts a program of the desktop in the background, its output in the test's folder.
e2e_desktop_bg() {
  local log=$1
  shift
  "$@" >"$E2E_TMP/$log.log" 2>&1 &
  E2E_PIDS+=($!)
}

e2e_x11_desktop_run() {
  local desktop=$1 row scheme setting face first=
  shift
  e2e_start_bare_x
  e2e_start_a11y_bus
  IFS== read -r scheme setting face <<<"$1"
  DESKTOP_FIRST=$setting desktop_start
  e2e_wait_until 30 e2e_wm_running || e2e_fail "the window manager did not start on $DISPLAY"
  e2e_start_program LANG=en_US.UTF-8 XDG_CURRENT_DESKTOP="$desktop"
  local win
  win=$(e2e_wait_main_window) || exit 1

  local label boxes=("Enter a Number" "First number read from file") buttons=(comma point User Exit)
  read -ra label <<<"$(e2e_control_box "The decimal Symbol is the ")"
  for row in "$@" "$1"; do
    IFS== read -r scheme setting face <<<"$row"
    if [[ -z "$first" ]]; then
      first=$row
      e2e_wait_colour "$win" 140 3 "$face" "$desktop $scheme ($setting) at start"
    else
      desktop_set "$setting"
      e2e_wait_colour "$win" 140 3 "$face" "$desktop switched to $scheme ($setting)"
    fi
    e2e_expect_contrast "$win" "${label[@]}" 7 "the label, $desktop $scheme"
    e2e_expect_edges "$win" 2 "$face" "${boxes[@]}" "${buttons[@]}"
  done

  # One application of the program on the accessibility bus, Qt's, with the window in it:
  # no second one of GTK's bridge beside it.
  local apps
  e2e_wait_until 30 e2e_a11y has push_button Exit ||
    e2e_fail "the window is not in the accessibility tree: $(e2e_a11y dump 2>&1 | head -5)"
  apps=$(e2e_a11y apps) || e2e_fail "cannot list the program's applications on the accessibility bus"
  [[ $(wc -l <<<"$apps") == 1 && "$apps" == TarvikProject$'\t'[1-9]* ]] ||
    e2e_fail "the program's applications on the accessibility bus (name, children): $(tr '\t\n' ' ;' <<<"$apps")"

  e2e_click_control "$win" Exit
  e2e_wait_exit 15
  e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
  e2e_expect_silent
}
