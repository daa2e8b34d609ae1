#!/bin/bash
# SPDX-License-Identifier: MIT
# A storm of rewrites of kdeglobals under KDE (3000, each replacing the file by rename as
# KDE's config writer does, switching between Breeze Dark's and Breeze Light's window): the
# window follows the last one, and the program's resident memory grows by a few megabytes at
# most. Each palette leaves Qt's style pictures cached under keys of its own; unless they go
# with it, they fill the picture cache to its limit of 10 MB.
source "$(dirname "$0")/lib.sh"
e2e_init
mkdir -p "$XDG_CONFIG_HOME"
scheme() { printf '[Colors:Window]\nBackgroundNormal=%s\nForegroundNormal=%s\n' "$1" "$2"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$E2E_PID/status"; }
storm() {
  local i
  for ((i = 0; i < $1; i++)); do
    if ((i % 2)); then scheme 42,46,50 252,252,252; else scheme 239,240,241 35,38,41; fi >"$XDG_CONFIG_HOME/.kdeglobals.new"
    mv "$XDG_CONFIG_HOME/.kdeglobals.new" "$XDG_CONFIG_HOME/kdeglobals"
  done
}

e2e_start_x
scheme 42,46,50 252,252,252 >"$XDG_CONFIG_HOME/kdeglobals"
e2e_start_program LANG=en_US.UTF-8 XDG_CURRENT_DESKTOP=KDE
win=$(e2e_wait_main_window) || exit 1
e2e_wait_colour "$win" 140 3 42,46,50 "at start"
sleep 1
before=$(rss_kb)
storm 3000
e2e_wait_colour "$win" 140 3 42,46,50 "after the storm"
sleep 1
after=$(rss_kb)
echo "resident memory: $before kB before, $after kB after 3000 rewrites" >&2
# Under AddressSanitizer freed memory waits in its quarantine (up to 256 MB) and every block
# has shadow and red zones: resident memory there says nothing of the program's own. The
# bound is judged on the normal build; the sanitizers' run checks the storm for memory
# errors and leaks.
if ldd "$TARVIK_EXE" | grep -q 'libasan\.so'; then
  echo "the memory bound is not judged under AddressSanitizer" >&2
else
  ((after - before <= ${TARVIK_STORM_BOUND_KB:-8192})) || e2e_fail "resident memory grew from $before kB to $after kB"
fi
e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent
