#!/bin/bash
# SPDX-License-Identifier: MIT
# Without any display the program says why on standard error and ends with code 1 at once.
source "$(dirname "$0")/lib.sh"
e2e_init

# Runs the program with the given environment additions; sets CODE, OUT and ERR.
run_program() {
  (cd "$E2E_WORK" && timeout 60 env "$@" "$TARVIK_EXE" >"$E2E_TMP/out" 2>"$E2E_TMP/err")
  CODE=$?
  OUT=$(cat "$E2E_TMP/out")
  ERR=$(cat "$E2E_TMP/err")
  [[ $CODE -ne 124 ]] || e2e_fail "the program hung without a display"
}

expect_start_up_error() {
  local problem=$1
  e2e_expect_eq "$CODE" 1 "exit code"
  e2e_expect_eq "$OUT" "" "standard output"
  [[ "$ERR" =~ ^Exception\ EDisplayError\ in\ module\ TarvikProject\ at\ [0-9A-F]{8,}\.$'\n'(.*)$ ]] ||
    e2e_fail "standard error is not the start-up error text: '$ERR'"
  e2e_expect_eq "${BASH_REMATCH[1]}" "$problem" "message"
}

# No DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM (e2e_init cleared them).
run_program
expect_start_up_error "No display: neither DISPLAY nor WAYLAND_DISPLAY is set."

# A DISPLAY on which no X server answers.
for ((n = 317; n < 400; n++)); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || break
done
run_program DISPLAY=":$n"
expect_start_up_error "Cannot open display :$n."
