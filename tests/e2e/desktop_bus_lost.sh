#!/bin/bash
# SPDX-License-Identifier: MIT
# GNOME, and the session bus goes away while the program runs: the program keeps running,
# prints nothing, keeps the symbol in force and still saves. GLib's shared bus connection
# would end the process with SIGTERM (exit code 143) on its own. A bus that comes back
# and goes again does no harm either, and SIGHUP still reads GNOME's setting from dconf's
# database without any bus.
source "$(dirname "$0")/lib.sh"
e2e_init
command -v dbus-daemon >/dev/null || e2e_fail "dbus-daemon is missing (package dbus)"
command -v gsettings >/dev/null || e2e_fail "gsettings is missing (package libglib2.0-bin)"

export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/session-bus"
bus_pid=
start_bus() {
  bus_pid=$(dbus-daemon --session --fork --nopidfile --print-pid --address="$DBUS_SESSION_BUS_ADDRESS" \
    2>>"$E2E_TMP/session-bus.log") || e2e_fail "dbus-daemon did not start"
  E2E_PIDS+=("$bus_pid")
}
end_bus() {
  kill -TERM "$bus_pid"
  e2e_wait_until 15 eval '! kill -0 "$bus_pid" 2>/dev/null' || e2e_fail "the session bus did not end"
}
region() { gsettings set org.gnome.system.locale region "$1" 2>>"$E2E_TMP/session-bus.log" ||
  e2e_fail "gsettings could not set '$1'"; }
# The program must outlive the bus by more than GLib takes to notice the closed connection.
expect_alive() {
  local i
  for ((i = 0; i < 20; i++)); do
    kill -0 "$E2E_PID" 2>/dev/null || {
      e2e_wait_exit 5
      e2e_fail "the program ended with code $E2E_EXIT_CODE $1"
    }
    sleep 0.1
  done
}

start_bus
e2e_start_x
e2e_start_program LANG=en_US.UTF-8 XDG_CURRENT_DESKTOP=GNOME
win=$(e2e_wait_main_window) || exit 1
e2e_wait_symbol "$win" "." "at start (the environment's locale)"
region 'de_DE.UTF-8'
e2e_wait_symbol "$win" "," "region de_DE.UTF-8 over the bus"

end_bus
expect_alive "when the session bus ended"
e2e_expect_eq "$(e2e_symbol_in_force "$win")" "," "symbol in force after the bus ended (Save still works)"

# A new bus at the same address, a change the program cannot hear, and that bus gone too.
start_bus
region 'en_US.UTF-8'
end_bus
expect_alive "when the second session bus ended"
kill -HUP "$E2E_PID"
e2e_wait_symbol "$win" "." "after SIGHUP (GNOME's region en_US.UTF-8 from dconf's database)"

e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent
