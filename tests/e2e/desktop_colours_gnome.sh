#!/bin/bash
# SPDX-License-Identifier: MIT
# GNOME's colours followed live, through the real services: the colour scheme and the
# high-contrast switch set with the gsettings client (as GNOME's Settings sets them) reach
# the running program over its session bus and dconf. Dark and back to light; high contrast
# black on white, and white on black where dark is preferred, each text measured on the
# screen at 15:1 or more; the pictures' ink in the button's text colour; the help window in
# the same colours. With nothing set the window is in GNOME's own light colours, not the
# classic grey. Every box's and button's edge is measured on the screen: in dark at least
# two of its sides at 3:1 against the face, in high contrast all four sides of every button.
source "$(dirname "$0")/lib.sh"
e2e_init_session_bus "$@"
command -v gsettings >/dev/null || e2e_fail "gsettings is missing (package libglib2.0-bin)"
set_key() { gsettings set "$@" || e2e_fail "gsettings could not set $*"; }
scheme() { set_key org.gnome.desktop.interface color-scheme "$1"; }
contrast() { set_key org.gnome.desktop.a11y.interface high-contrast "$1"; }

e2e_start_x
e2e_start_program LANG=en_US.UTF-8 XDG_CURRENT_DESKTOP=ubuntu:GNOME
win=$(e2e_wait_main_window) || exit 1

# Client coordinates: the window's own background above the first group box, the label
# "The decimal Symbol is the " (group box 1 at 3,8 holds it at 71,18, 148 by 15), the middle
# of the comma's square (the comma button, raised, at 19,94; its picture from 21,96).
bg=(140 3)
read -ra label <<<"$(e2e_control_box "The decimal Symbol is the ")"
read -r comma_x comma_y _ _ <<<"$(e2e_control_box comma)"
comma=($((comma_x + 12)) $((comma_y + 9)))

boxes=("Enter a Number" "First number read from file")
buttons=(comma point User Exit)

e2e_wait_colour "$win" "${bg[@]}" 250,250,250 "at start (default: GNOME's light window)"
e2e_expect_eq "$(e2e_pixel "$E2E_TMP/colour.png" "${comma[@]}")" 46,46,46 "the comma's ink at start"
e2e_expect_edges "$win" 2 250,250,250 "${boxes[@]}" "${buttons[@]}"

# The user selects the comma under the point of en_US: a
# change of the colours must leave it in force.
e2e_click_control "$win" comma
e2e_expect_eq "$(e2e_symbol_in_force "$win")" "," "the symbol after a click on the comma"

scheme prefer-dark
e2e_wait_colour "$win" "${bg[@]}" 53,53,53 "color-scheme prefer-dark"
e2e_expect_eq "$(e2e_pixel "$E2E_TMP/colour.png" "${comma[@]}")" 238,238,236 "the comma's ink, dark"
e2e_expect_contrast "$win" "${label[@]}" 7 "the label, dark"
e2e_expect_eq "$(e2e_symbol_in_force "$win")" "," "the selected symbol after the colours changed"
# The boxes were (45,45,45) on the face (53,53,53), edged a little darker still: 1.2:1.
e2e_expect_edges "$win" 2 53,53,53 "${boxes[@]}" "${buttons[@]}"

scheme default
e2e_wait_colour "$win" "${bg[@]}" 250,250,250 "color-scheme back to default"

contrast true
e2e_wait_colour "$win" "${bg[@]}" 255,255,255 "high-contrast true"
e2e_expect_contrast "$win" "${label[@]}" 15 "the label, high contrast"
# The entry box's "0.0" of Read Back, inside the box's edge.
read -r x y w h <<<"$(e2e_control_box "First number read from file")"
e2e_expect_contrast "$win" $((x + 2)) $((y + 2)) $((w - 2)) $((h - 2)) 15 "an edit box, high contrast"
# The caption of Exit, inside the button's edges.
read -r x y w h <<<"$(e2e_control_box Exit)"
e2e_expect_contrast "$win" $((x + 4)) $((y + 4)) $((w - 8)) $((h - 8)) 15 "the Exit button, high contrast"
e2e_expect_eq "$(e2e_pixel "$E2E_TMP/contrast.png" "${comma[@]}")" 0,0,0 "the comma's ink, high contrast"
# Every button whole, the comma pressed in among them; the boxes at least half.
e2e_expect_edges "$win" 4 255,255,255 "${buttons[@]}"
e2e_expect_edges "$win" 2 255,255,255 "${boxes[@]}"

scheme prefer-dark
e2e_wait_colour "$win" "${bg[@]}" 0,0,0 "high contrast with prefer-dark: white on black"
e2e_expect_contrast "$win" "${label[@]}" 15 "the label, high contrast on black"
e2e_expect_eq "$(e2e_pixel "$E2E_TMP/contrast.png" "${comma[@]}")" 255,255,255 "the comma's ink, on black"
e2e_expect_edges "$win" 4 0,0,0 "${buttons[@]}"
e2e_expect_edges "$win" 2 0,0,0 "${boxes[@]}"

# The help window ("Info") takes the same colours, and follows them.
e2e_click_control "$win" Info
help=$(e2e_wait_window '^Tarvik Demo Program Help$') || exit 1
e2e_wait_background "$help" 0,0,0 "the help window, high contrast on black"
e2e_expect_window_contrast "$help" 15 "the help window's text, high contrast on black"

contrast false
scheme prefer-light
e2e_wait_background "$help" 255,255,255 "the help window, prefer-light"
e2e_activate "$win"
e2e_wait_colour "$win" "${bg[@]}" 250,250,250 "prefer-light, no high contrast"

e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent
