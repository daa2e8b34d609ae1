#!/bin/bash
# SPDX-License-Identifier: MIT
# A desktop bus that takes connections but never answers (its daemon stopped) does not hold
# the start: the window shows within a few seconds and works, on a plain desktop and on
# GNOME, where GNOME's setting is still read from dconf's database as without any bus. The
# same for the AT-SPI bus's launcher stopped behind a session bus that answers.
# Nothing is printed, and nothing starts a bus of its own instead.
source "$(dirname "$0")/lib.sh"
e2e_init
command -v dbus-daemon >/dev/null || e2e_fail "dbus-daemon is missing (package dbus)"
command -v gsettings >/dev/null || e2e_fail "gsettings is missing (package libglib2.0-bin)"

export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/session-bus"
bus_pid=$(dbus-daemon --session --fork --nopidfile --print-pid --address="$DBUS_SESSION_BUS_ADDRESS" \
  2>>"$E2E_TMP/session-bus.log") || e2e_fail "dbus-daemon did not start"
E2E_PIDS+=("$bus_pid")
stopped=()
# A stopped process takes its TERM only once it runs again.
resume_stopped() { kill -CONT "${stopped[@]}" "$bus_pid" 2>/dev/null; }
E2E_CLEANUPS=(resume_stopped "${E2E_CLEANUPS[@]}")
stop() {
  kill -STOP "$1"
  stopped+=("$1")
}
cont() { kill -CONT "$1"; }

# The window within a few seconds of the start (the program's own hello waits about one),
# and a program that answers: the entry takes keys and Save writes.
expect_prompt_window() {
  local started=$SECONDS win
  win=$(e2e_wait_window '^Tarvik Demo$' 8) || exit 1
  e2e_wait_ready "$win" 20
  echo "$win"
  ((SECONDS - started <= 10)) || e2e_fail "$1: the window took $((SECONDS - started)) s"
}
end_program() {
  e2e_click_control "$1" Exit
  e2e_wait_exit 15
  e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code ($2)"
  e2e_expect_silent
}
e2e_start_x

# A plain desktop.
stop "$bus_pid"
e2e_start_program LANG=en_US.UTF-8
win=$(expect_prompt_window "plain desktop") || exit 1
e2e_wait_symbol "$win" "." "plain desktop, the environment's locale" 10
end_program "$win" "plain desktop"

# GNOME: its setting written while the bus ran, then the bus stopped.
cont "$bus_pid"
gsettings set org.gnome.system.locale region 'de_DE.UTF-8' 2>>"$E2E_TMP/session-bus.log" ||
  e2e_fail "gsettings could not set the region"
stop "$bus_pid"
e2e_start_program LANG=en_US.UTF-8 XDG_CURRENT_DESKTOP=GNOME
win=$(expect_prompt_window "GNOME") || exit 1
e2e_wait_symbol "$win" "." "GNOME, at start (the environment's locale)" 10
kill -HUP "$E2E_PID"
e2e_wait_symbol "$win" "," "GNOME, after SIGHUP (the region de_DE.UTF-8 from dconf's database)" 10
end_program "$win" "GNOME"
# Nothing started a bus of its own in the user's runtime folder or as a child.
[[ ! -e "$XDG_RUNTIME_DIR/bus" ]] || e2e_fail "a session bus appeared in the runtime folder"
pgrep -u "$(id -u)" -f "dbus-launch.*--autolaunch" >/dev/null && e2e_fail "a session bus was autolaunched"

# The session bus answers; the AT-SPI bus's launcher, switched on, is stopped.
cont "$bus_pid"
e2e_start_a11y_bus
launcher=${E2E_PIDS[-1]}
stop "$launcher"
e2e_start_program LANG=en_US.UTF-8
win=$(expect_prompt_window "accessibility bus launcher stopped") || exit 1
e2e_wait_symbol "$win" "." "accessibility bus launcher stopped" 10
end_program "$win" "accessibility bus launcher stopped"
