#!/bin/bash
# SPDX-License-Identifier: MIT
# The speed buttons' pictures on screens of another scale (QT_SCALE_FACTOR 1.5 and 2): the
# comma and the point drawn as their shapes, the square dots solid, the comma's tail with
# smoothed edges, and nothing but the face, the ink and their blends inside the buttons: no
# stray line or dot, no ink outside the picture's black.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_x
shot="$E2E_TMP/shot.png"
# LEFT TOP of the speed buttons at the scale of 1.
read -ra comma <<<"$(e2e_control_box comma)"
read -ra point <<<"$(e2e_control_box point)"

for scale in 1.5 2; do
  # Under "C" the decimal symbol is the point: at start the comma button is raised.
  e2e_start_program LC_ALL=C.UTF-8 QT_SCALE_FACTOR="$scale"
  win=$(e2e_wait_main_window) || exit 1
  at() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%g", v * s }'; }

  # The buttons (30 by 30) at their places of the scale of 1. Their pictures' black, in the
  # button's pixels: the comma's columns 8-16, rows 5-27; the point's columns 10-18, rows 7-15.
  e2e_client_shot "$win" "$shot"
  got=$(e2e_check_picture "$shot" "$(at "${comma[0]}")" "$(at "${comma[1]}")" 30 "$scale" 8 5 16 27) || exit 1
  [[ "$got" =~ smoothed\ ([0-9]+) ]] && ((BASH_REMATCH[1] >= 8)) ||
    e2e_fail "the comma at $scale: its tail has no smoothed edge ($got)"
  [[ "$got" == *"ink 0,0,0 "* ]] || e2e_fail "the comma at $scale: $got"

  # A click on the comma raises the point.
  xdotool mousemove --sync --window "$win" $(e2e_control_centre comma "$scale") click 1
  raised_point() {
    e2e_client_shot "$win" "$shot"
    e2e_pixels picture "$shot" "$(at "${point[0]}")" "$(at "${point[1]}")" 30 "$scale" 10 7 18 15 >"$E2E_TMP/point.txt"
  }
  e2e_wait_until 15 raised_point || e2e_fail "the point at $scale: $(cat "$E2E_TMP/point.txt")"
  [[ "$(cat "$E2E_TMP/point.txt")" == *"ink 0,0,0 "* ]] || e2e_fail "the point at $scale: $(cat "$E2E_TMP/point.txt")"

  xdotool mousemove --sync --window "$win" $(e2e_control_centre Exit "$scale") click 1
  e2e_wait_exit 15
  e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code at $scale"
  e2e_expect_silent
done
