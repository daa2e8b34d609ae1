#!/bin/bash
# SPDX-License-Identifier: MIT
# The main window under a window manager that announces frame extents of its own choosing
# (tarvik_frame_extents_wm), which draws no frame. Sane extents are taken: the window is
# centred with them around it. Absurd ones (wider than a quarter of the screen, above
# INT_MAX, -10 as a cardinal) are not: the window is centred as if it had no frame, whole
# on the screen.
source "$(dirname "$0")/lib.sh"
e2e_init
wm_helper="$TARVIK_BUILD_DIR/tests/helpers/tarvik_frame_extents_wm"
[[ -x "$wm_helper" ]] || e2e_fail "no $wm_helper: build the tests first"

# Xvfb without openbox: the helper is the window manager.
e2e_start_bare_x

# Extents "LEFT RIGHT TOP BOTTOM", and the client's expected top-left corner: the 286 by
# 381 client centred on the 1024 by 768 screen with its frame, or without one.
cases=(
  "4 4 24 4|$(((1024 - 294) / 2 + 4)) $(((768 - 409) / 2 + 24))"
  "4 4 100000 4|$(((1024 - 286) / 2)) $(((768 - 381) / 2))"
  "4 4 2147483648 4|$(((1024 - 286) / 2)) $(((768 - 381) / 2))"
  "4294967286 4 24 4|$(((1024 - 286) / 2)) $(((768 - 381) / 2))"
  "100000 100000 100000 100000|$(((1024 - 286) / 2)) $(((768 - 381) / 2))"
)
for case in "${cases[@]}"; do
  extents=${case%|*} expected=${case#*|}
  # shellcheck disable=SC2086 # four numbers
  "$wm_helper" $extents >"$E2E_TMP/wm.out" 2>"$E2E_TMP/wm.err" &
  wm_pid=$!
  E2E_PIDS+=("$wm_pid")
  e2e_wait_until 15 grep -q '^ready$' "$E2E_TMP/wm.out" ||
    e2e_fail "the window manager did not start: $(cat "$E2E_TMP/wm.err")"

  e2e_start_program LC_ALL=C.UTF-8
  win=$(e2e_wait_window '^Tarvik Demo$') || exit 1
  placed() {
    read -r x y w h <<<"$(e2e_geometry "$win")"
    [[ "$w $h" == "286 381" && "$x $y" == "$expected" ]]
  }
  e2e_wait_until 15 placed ||
    e2e_fail "extents $extents: client ${w}x$h at $x,$y, expected 286x381 at $expected"
  ((x >= 0 && y >= 0 && x + w <= 1024 && y + h <= 768)) || e2e_fail "extents $extents: off the screen"

  kill "$E2E_PID" "$wm_pid"
  wait "$E2E_PID" "$wm_pid" 2>/dev/null
  e2e_wait_until 15 e2e_window_gone '^Tarvik Demo$' || e2e_fail "the window stayed after the program ended"
done

# A window manager that offers the request and never answers it costs the window's thread
# no sleep: the answer is awaited as an X event, never polled for. strace shows every
# sleep of the program's main thread from its start until the window is placed.
e2e_skip_unless strace strace
"$wm_helper" --no-answer 4 4 24 4 >"$E2E_TMP/wm.out" 2>"$E2E_TMP/wm.err" &
wm_pid=$!
E2E_PIDS+=("$wm_pid")
e2e_wait_until 15 grep -q '^ready$' "$E2E_TMP/wm.out" || e2e_fail "the window manager did not start"
(cd "$E2E_WORK" && exec strace -f -o "$E2E_TMP/trace" -e trace=nanosleep,clock_nanosleep \
  env LC_ALL=C.UTF-8 "$TARVIK_EXE" >"$E2E_TMP/program.out" 2>"$E2E_TMP/program.err") &
E2E_PID=$!
E2E_PIDS+=("$E2E_PID")
win=$(e2e_wait_window '^Tarvik Demo$') || exit 1
# Framed at mapping, after the window was placed for no frame: placed again for the frame.
expected="$(((1024 - 294) / 2 + 4)) $(((768 - 409) / 2 + 24))"
e2e_wait_until 15 placed || e2e_fail "unanswered request: client ${w}x$h at $x,$y, expected 286x381 at $expected"
program=$(pgrep -P "$E2E_PID" | head -n1)
[[ -n "$program" ]] || e2e_fail "the program under strace was not found"
sleeps=$(grep -E "^$program +(clock_)?nanosleep" "$E2E_TMP/trace")
[[ -z "$sleeps" ]] || e2e_fail "the window's thread slept during start-up: $(head -n3 <<<"$sleeps")"
