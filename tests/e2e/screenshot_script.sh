#!/bin/bash
# SPDX-License-Identifier: MIT
# scripts/screenshot.sh photographs the program on its own X server: a 1024 by 768 picture
# with the window's face filling its 286 by 381 client area in the middle of the screen, and
# nothing left running.
source "$(dirname "$0")/lib.sh"
e2e_init
out="$E2E_TMP/window.png"
timeout 120 "$TARVIK_SOURCE_DIR/scripts/screenshot.sh" "$TARVIK_BUILD_DIR" "$out" >"$E2E_TMP/script.out" 2>&1
code=$?
e2e_expect_eq "$code" 0 "exit code of screenshot.sh ($(cat "$E2E_TMP/script.out"))"
e2e_expect_eq "$(cat "$E2E_TMP/script.out")" "Screenshot: $out" "what the script prints"
e2e_expect_eq "$(identify -format '%w %h' "$out")" "1024 768" "picture size"

# Share of button-face pixels (212,208,200) in a region of the picture, in per cent.
face_share() {
  convert "$out" -crop "$1" +repage -fill white -opaque 'rgb(212,208,200)' -fill black +opaque white \
    -format '%[fx:int(100*mean)]' info:
}
# The frame is centred, so the client area lies within a title bar's height of the middle.
inside=$(face_share 286x340+369+214)
outside=$(face_share 360x170+0+0)
((inside >= 50)) || e2e_fail "the middle of the screen holds only ${inside}% button face"
((outside == 0)) || e2e_fail "${outside}% button face above and left of the frame"
