#!/bin/bash
# SPDX-License-Identifier: MIT
# The user's word on Qt, as in any Qt program:
#  - QT_QPA_PLATFORM is honoured, also as a fallback list: "wayland;xcb" without a Wayland
#    compositor opens the window on the X server; a name that no Qt plugin has fails only
#    itself ("garbage;xcb" opens on X), and a list that names nothing (";;;") counts as unset;
#    where no platform of the list has a display that answers, the program ends with its
#    start-up error (code 1) saying why, not Qt's abort;
#  - Qt's own diagnostics are quiet by default, and reach standard error when asked for:
#    QT_DEBUG_PLUGINS prints the loading of the platform plugin, QT_LOGGING_RULES the
#    categories it switches on, QT_MESSAGE_PATTERN gives the lines its form.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_x

# Starts the program with the environment additions, waits for its window on the X server,
# and closes it again.
run_on_x() {
  e2e_start_program LC_ALL=C.UTF-8 "$@"
  e2e_wait_main_window >/dev/null || exit 1
  # This test is about the platform, not about closing: openbox now and then misses an
  # Alt+F4 sent through XTEST on a loaded machine, so a second one follows when the first
  # had no effect within a few seconds.
  e2e_key alt+F4
  e2e_wait_until 5 e2e_program_ended || e2e_key alt+F4
  e2e_wait_exit 15
  e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code with $*"
}
err() { cat "$E2E_TMP/program.err"; }

# Nothing asked for: nothing said, whatever the list.
run_on_x QT_QPA_PLATFORM="wayland;xcb" WAYLAND_DISPLAY=tarvik-no-compositor
e2e_expect_silent

run_on_x QT_QPA_PLATFORM="wayland;xcb" QT_DEBUG_PLUGINS=1
grep -q 'platforms/libqxcb.so.*loaded library' "$E2E_TMP/program.err" ||
  e2e_fail "QT_DEBUG_PLUGINS=1 did not show the xcb plugin's loading: $(err | head -c 600)"

run_on_x QT_LOGGING_RULES="qt.core.library.debug=true"
grep -q '^qt.core.library: .*libqxcb.so" loaded library' "$E2E_TMP/program.err" ||
  e2e_fail "QT_LOGGING_RULES did not switch qt.core.library on: $(err | head -c 600)"

# The pattern shapes every line, the program's own note of the platform it took included.
run_on_x QT_MESSAGE_PATTERN="tarvik-test|%{type}|%{category}|%{message}"
grep -qx 'tarvik-test|info|tarvik.display|Platform xcb, chosen by DISPLAY' "$E2E_TMP/program.err" ||
  e2e_fail "QT_MESSAGE_PATTERN gave: $(err | head -c 600)"
! grep -qv '^tarvik-test|' "$E2E_TMP/program.err" || e2e_fail "a line without the pattern: $(err | head -c 600)"

# No platform of the list answers.
(cd "$E2E_WORK" && timeout 60 env -u DISPLAY QT_QPA_PLATFORM="wayland;xcb" WAYLAND_DISPLAY=tarvik-no-compositor \
  "$TARVIK_EXE" >"$E2E_TMP/out" 2>"$E2E_TMP/err")
e2e_expect_eq "$?" 1 "exit code without any display of the list"
e2e_expect_eq "$(tail -n 1 "$E2E_TMP/err")" "Cannot open Wayland display tarvik-no-compositor." "the start-up error"

# An unknown name fails only itself; a list that names nothing counts as unset.
run_on_x QT_QPA_PLATFORM="garbage;xcb"
e2e_expect_silent
run_on_x QT_QPA_PLATFORM=";;;"
e2e_expect_silent

# What the start-up error says is true.
start_up_error() {
  (cd "$E2E_WORK" && timeout 60 env "$@" "$TARVIK_EXE" >"$E2E_TMP/out" 2>"$E2E_TMP/err")
  e2e_expect_eq "$?" 1 "exit code with $*"
  tail -n 1 "$E2E_TMP/err"
}
e2e_expect_eq "$(start_up_error QT_QPA_PLATFORM=garbage)" "Qt has no platform plugin garbage." \
  "the start-up error of an unknown platform"
e2e_expect_eq "$(start_up_error -u DISPLAY QT_QPA_PLATFORM=";;;")" \
  "No display: neither DISPLAY nor WAYLAND_DISPLAY is set." "the start-up error of an empty list without a display"
