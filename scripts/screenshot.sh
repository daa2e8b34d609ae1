#!/bin/bash
# SPDX-License-Identifier: MIT
# Takes a picture of the program's window on a private X server, for machines without a
# display of their own.
#
#   scripts/screenshot.sh BUILD_DIR OUT.png
#
# Starts Xvfb (1024x768x24) on a free display with openbox, in a temporary folder that
# serves as HOME and XDG folders, runs BUILD_DIR/app/TarvikProject there, waits for its
# window, photographs the screen, closes the window and cleans everything up. Needs Xvfb,
# openbox, xdotool, x11-utils and imagemagick.
set -u
if [[ $# -ne 2 ]]; then
  echo "usage: $0 BUILD_DIR OUT.png" >&2
  exit 2
fi
build_dir=$1
out=$2
[[ "$out" == /* ]] || out="$PWD/$out"

export TARVIK_EXE="$build_dir/app/TarvikProject"
[[ "$TARVIK_EXE" == /* ]] || TARVIK_EXE="$PWD/$TARVIK_EXE"
source "$(dirname "$(readlink -f "$0")")/../tests/e2e/lib.sh"

e2e_init
e2e_start_x
e2e_start_program
win=$(e2e_wait_window '^Tarvik Demo$') || exit 1
frame=$(e2e_frame "$win")
# The window is placed once its frame is known; take the picture when it stands still.
last=
settled() {
  local now
  now=$(e2e_geometry "$frame")
  [[ "$now" == "$last" ]] && return 0
  last=$now
  return 1
}
e2e_wait_until 10 settled
# Photograph until the window has painted its face: two neighbouring pixels of its
# background alike and not black (the bare root of Xvfb is a black-and-white weave).
read -r cx cy _ _ <<<"$(e2e_geometry "$win")"
painted() {
  e2e_screenshot "$out"
  local a b
  a=$(e2e_pixel "$out" $((cx + 150)) $((cy + 3)))
  b=$(e2e_pixel "$out" $((cx + 151)) $((cy + 3)))
  [[ "$a" == "$b" && "$a" != "0,0,0" ]]
}
e2e_wait_until 15 painted || e2e_fail "the window did not paint"

# Closed as a user closes any window (Alt+F4, the window manager's close), which needs no
# table of the controls' places: this script runs where only the program is built.
closed_after_alt_f4() {
  e2e_key alt+F4
  e2e_wait_until 5 e2e_program_ended
}
e2e_wait_until 30 closed_after_alt_f4 || e2e_fail "Alt+F4 did not end the program"
e2e_wait_exit 15
echo "Screenshot: $out"
