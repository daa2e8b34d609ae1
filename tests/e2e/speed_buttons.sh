#!/bin/bash
# SPDX-License-Identifier: MIT
# The speed buttons on a real X server, checked at pixels that only a correct layout gives:
# each picture's black square where its button lies, the pressed button's checkered face,
# and a click on a speed button moving the pressed state to it.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_x
# Under "C" the decimal symbol is the point: at start the point button is the pressed one.
e2e_start_program LC_ALL=C.UTF-8
win=$(e2e_wait_main_window) || exit 1
shot="$E2E_TMP/shot.png"

# Screen coordinates of the speed buttons (30 by 30).
read -r cx cy _ _ <<<"$(e2e_geometry "$win")"
read -r comma_x comma_y _ _ <<<"$(e2e_control_box comma)"
read -r point_x point_y _ _ <<<"$(e2e_control_box point)"
comma_x=$((cx + comma_x)) comma_y=$((cy + comma_y))
point_x=$((cx + point_x)) point_y=$((cy + point_y))

pixel() { e2e_pixel "$shot" "$1" "$2"; }

# A pressed button's face is checkered: two neighbouring pixels of the face, away from the
# picture's black parts, differ; on a raised button they are both the button face.
checkered() {
  local x=$1 y=$2
  [[ "$(pixel $((x + 5)) $((y + 20)))" != "$(pixel $((x + 6)) $((y + 20)))" ]]
}

# The state of both buttons as "comma-pressed point-raised" and so on.
states() {
  local c=raised p=raised
  checkered "$comma_x" "$comma_y" && c=pressed
  checkered "$point_x" "$point_y" && p=pressed
  echo "comma-$c point-$p"
}

shows() {
  e2e_screenshot "$shot"
  [[ "$(states)" == "$1" ]]
}

e2e_wait_until 15 shows "comma-raised point-pressed" ||
  e2e_fail "at start: $(states), expected the point button pressed"

# The 9 by 9 black squares: the point's in rows 4-12, columns 8-16 of its 24 by 24 picture,
# the comma's in rows 3-11, columns 6-14 of its 22 by 27 picture; both pictures touch the
# left edge of the face (2 pixels inside the button) and are centred vertically.
e2e_expect_eq "$(pixel $((point_x + 14)) $((point_y + 11)))" "0,0,0" "middle of the point's square"
e2e_expect_eq "$(pixel $((comma_x + 12)) $((comma_y + 9)))" "0,0,0" "middle of the comma's square"
# Beside and below the squares no black.
[[ "$(pixel $((comma_x + 24)) $((comma_y + 9)))" != "0,0,0" ]] || e2e_fail "comma's square too wide"
[[ "$(pixel $((point_x + 14)) $((point_y + 20)))" != "0,0,0" ]] || e2e_fail "point's square too high"

# A click on the comma button presses it and releases the point button.
e2e_click_control "$win" comma
e2e_wait_until 15 shows "comma-pressed point-raised" ||
  e2e_fail "after clicking the comma: $(states)"
e2e_expect_eq "$(pixel $((comma_x + 12 + 1)) $((comma_y + 9 + 1)))" "0,0,0" "comma's square, pushed in"

e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent
