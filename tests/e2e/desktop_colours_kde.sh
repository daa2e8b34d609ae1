#!/bin/bash
# SPDX-License-Identifier: MIT
# KDE Plasma's colours followed live: the colour groups of kdeglobals written with KDE's own
# config writer (which replaces the file by rename, as System Settings > Colours does), with
# Breeze Dark's and Breeze Light's real values. A kdeglobals without colour groups (a new
# account) is Breeze's own defaults, not the classic grey; then Breeze Dark, with every
# box's and button's edge measured on the screen; the file gone, Breeze's defaults again;
# then Breeze Light. The pictures' ink takes the button's text colour. A change of the
# colours leaves the decimal symbol that the user selected in force.
source "$(dirname "$0")/lib.sh"
e2e_init_session_bus "$@"
kwriteconfig=$(command -v kwriteconfig6 || command -v kwriteconfig5) ||
  e2e_fail "kwriteconfig6 and kwriteconfig5 are missing (package libkf6config-bin or libkf5config-bin)"

# colours GROUP BACKGROUND FOREGROUND: one colour group, as a colour scheme writes it.
colours() {
  "$kwriteconfig" --file kdeglobals --group "Colors:$1" --key BackgroundNormal "$2" &&
    "$kwriteconfig" --file kdeglobals --group "Colors:$1" --key ForegroundNormal "$3" ||
    e2e_fail "$kwriteconfig could not write [Colors:$1]"
}
breeze_dark() {
  colours Button 49,54,59 252,252,252
  colours Selection 61,174,233 252,252,252
  colours Tooltip 49,54,59 252,252,252
  colours View 27,30,32 252,252,252
  colours Window 42,46,50 252,252,252
}
breeze_light() {
  colours Button 252,252,252 35,38,41
  colours Selection 61,174,233 255,255,255
  colours Tooltip 247,247,247 35,38,41
  colours View 255,255,255 35,38,41
  colours Window 239,240,241 35,38,41
}

# A new account's kdeglobals: settings, but no colour group.
"$kwriteconfig" --file kdeglobals --group General --key ColorScheme BreezeLight ||
  e2e_fail "$kwriteconfig could not write kdeglobals"

e2e_start_x
e2e_start_program LANG=en_US.UTF-8 XDG_CURRENT_DESKTOP=KDE
win=$(e2e_wait_main_window) || exit 1

# Client coordinates as in desktop_colours_gnome.sh: the window's background, the label
# "The decimal Symbol is the ", the middle of the raised comma's square.
bg=(140 3)
read -ra label <<<"$(e2e_control_box "The decimal Symbol is the ")"
read -r comma_x comma_y _ _ <<<"$(e2e_control_box comma)"
comma=($((comma_x + 12)) $((comma_y + 9)))

e2e_wait_colour "$win" "${bg[@]}" 239,240,241 "at start (no colour groups: Breeze's defaults)"
e2e_expect_eq "$(e2e_pixel "$E2E_TMP/colour.png" "${comma[@]}")" 35,38,41 "the comma's ink in Breeze's default"
# The user selects the comma under the point of en_US.
e2e_click_control "$win" comma
e2e_expect_eq "$(e2e_symbol_in_force "$win")" "," "the symbol after a click on the comma"

breeze_dark
[[ -f "$XDG_CONFIG_HOME/kdeglobals" ]] || e2e_fail "$kwriteconfig wrote no $XDG_CONFIG_HOME/kdeglobals"
e2e_wait_colour "$win" "${bg[@]}" 42,46,50 "Breeze Dark"
e2e_wait_colour "$win" "${comma[@]}" 252,252,252 "the comma's ink in Breeze Dark's button text"
e2e_expect_contrast "$win" "${label[@]}" 7 "the label, Breeze Dark"
# The boxes on the window's face, the buttons on their own.
e2e_expect_edges "$win" 2 42,46,50 "Enter a Number" "First number read from file"
e2e_expect_edges "$win" 2 49,54,59 comma point User Exit
# A change of the colours alone keeps the symbol that the user selected.
e2e_expect_eq "$(e2e_symbol_in_force "$win")" "," "the selected symbol after the colours changed"

rm "$XDG_CONFIG_HOME/kdeglobals"
e2e_wait_colour "$win" "${bg[@]}" 239,240,241 "kdeglobals removed: Breeze's defaults"
e2e_wait_colour "$win" "${comma[@]}" 35,38,41 "the comma's ink in Breeze's default button text"

breeze_dark
e2e_wait_colour "$win" "${bg[@]}" 42,46,50 "Breeze Dark again"
breeze_light
e2e_wait_colour "$win" "${bg[@]}" 239,240,241 "Breeze Light"
e2e_wait_colour "$win" "${comma[@]}" 35,38,41 "the comma's ink in Breeze Light's button text"

e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent
