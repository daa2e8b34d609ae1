#!/bin/bash
# SPDX-License-Identifier: MIT
# A window manager that sets the frame's real extents seconds after it mapped a window,
# longer than the program waits for them (mutter's frames client through Xwayland does so
# on a busy machine): answered at first with a frame of nothing, the program places the main
# window and the error box again when the real extents come, centred with the frame around
# them. The window manager is tarvik_frame_extents_wm --late, which draws no frame and
# never moves a window by itself.
source "$(dirname "$0")/lib.sh"
e2e_init_session_bus "$@"
wm_helper="$TARVIK_BUILD_DIR/tests/helpers/tarvik_frame_extents_wm"
[[ -x "$wm_helper" ]] || e2e_fail "no $wm_helper: build the tests first"
e2e_start_bare_x

late_ms=4000
"$wm_helper" --late "$late_ms" 4 4 24 4 >"$E2E_TMP/wm.out" 2>"$E2E_TMP/wm.err" &
E2E_PIDS+=($!)
e2e_wait_until 15 grep -q '^ready$' "$E2E_TMP/wm.out" ||
  e2e_fail "the window manager did not start: $(cat "$E2E_TMP/wm.err")"
e2e_start_a11y_bus
e2e_start_program LC_ALL=C.UTF-8

win=$(e2e_wait_window '^Tarvik Demo$') || exit 1
# First centred for no frame, then, once the extents come, for the frame.
expected="$(((1024 - 294) / 2)) $(((768 - 409) / 2)) 294 409"
centred() { [[ "$(e2e_outer "$win")" == "$expected" ]]; }
e2e_wait_until $((late_ms / 1000 + 15)) centred ||
  e2e_fail "main window's frame at $(e2e_outer "$win"), expected $expected (centred)"

e2e_raise_error_box
box=$E2E_BOX
read -r mx my mw mh <<<"$(e2e_outer "$win")"
box_centred() {
  read -r bx by bw bh <<<"$(e2e_outer "$box")" && ((bh > 24)) &&
    ((2 * bx + bw - (2 * mx + mw) <= 2 && 2 * bx + bw - (2 * mx + mw) >= -2)) &&
    ((2 * by + bh - (2 * my + mh) <= 2 && 2 * by + bh - (2 * my + mh) >= -2)) &&
    [[ "$(e2e_prop "$box" _NET_FRAME_EXTENTS)" == "4, 4, 24, 4" ]]
}
e2e_wait_until $((late_ms / 1000 + 15)) box_centred ||
  e2e_fail "error box's frame at $bx,$by size ${bw}x$bh (extents $(e2e_prop "$box" _NET_FRAME_EXTENTS)), not centred over the window's at $mx,$my size ${mw}x$mh"
e2e_a11y press OK || e2e_fail "pressing 'OK' in the error box"
e2e_wait_until 15 e2e_window_gone '^Tarvik Demo Program$' || e2e_fail "the error box stayed open"
e2e_a11y press Exit || e2e_fail "pressing 'Exit' through its action"
e2e_wait_exit 15
