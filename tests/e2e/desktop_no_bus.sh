#!/bin/bash
# SPDX-License-Identifier: MIT
# GNOME without any session bus (no DBUS_SESSION_BUS_ADDRESS, no bus in the runtime
# folder): the program starts, prints nothing and works. GNOME's setting is still read from
# dconf's database, which a bus of its own wrote before the program started; SIGHUP asks
# for the refresh that no GSettings signal can bring.
source "$(dirname "$0")/lib.sh"
e2e_init
dbus-run-session -- gsettings set org.gnome.system.locale region 'de_DE.UTF-8' 2>/dev/null ||
  e2e_fail "gsettings could not set the region"
unset DBUS_SESSION_BUS_ADDRESS
[[ ! -e "$XDG_RUNTIME_DIR/bus" ]] || e2e_fail "a session bus is in the runtime folder"

e2e_start_x
e2e_start_program LANG=en_US.UTF-8 XDG_CURRENT_DESKTOP=GNOME
win=$(e2e_wait_main_window) || exit 1
e2e_wait_symbol "$win" "." "at start (the environment's locale)"
kill -HUP "$E2E_PID"
e2e_wait_symbol "$win" "," "after SIGHUP (GNOME's region de_DE.UTF-8 from dconf's database)"

e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent
