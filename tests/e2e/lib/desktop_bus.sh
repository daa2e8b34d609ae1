# SPDX-License-Identifier: MIT
# The desktop's session bus and the services on it (dconf and gsettings among them), and the
# decimal symbol in force as the desktop's settings make it:
#
#   e2e_init_session_bus "$@"     # instead of e2e_init: the rest of the script runs inside a
#                                 # D-Bus session bus of its own (dbus-run-session)
#   e2e_run_in_session_bus CMD... # runs CMD inside a session bus of its own
#                                 # (dbus-run-session) with the test's HOME, XDG folders and
#                                 # display; its exit status is CMD's
#   e2e_init_in_session           # first call of a script that e2e_run_in_session_bus
#                                 # runs: keeps the caller's temp folder and X server, ends
#                                 # what this script starts when it exits
#   e2e_bus_has_name NAME         # whether NAME has an owner on the session bus
#   e2e_symbol_in_force "$win"    # "," or "." as the number entry takes it
#   e2e_wait_symbol "$win" SYMBOL WHAT [SECONDS]
#                                 # waits until SYMBOL is in force, or fails naming WHAT

# (Sourcing lib.sh clears E2E_TMP: the folder goes across as E2E_OUTER_TMP.)
e2e_run_in_session_bus() {
  env -u DBUS_SESSION_BUS_ADDRESS E2E_OUTER_TMP="$E2E_TMP" dbus-run-session -- "$@"
}

e2e_init_in_session() {
  E2E_TMP=${E2E_OUTER_TMP:-}
  [[ -n "$E2E_TMP" && -d "$E2E_TMP" && -n "${DISPLAY:-}" ]] ||
    e2e_fail "e2e_init_in_session: run by e2e_run_in_session_bus after e2e_init and e2e_start_x"
  [[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]] || e2e_fail "e2e_init_in_session: no session bus"
  trap 'E2E_KEEP=1 e2e_cleanup' EXIT
  trap 'exit 1' INT TERM HUP
}

# Whether a name has an owner on the session bus.
e2e_bus_has_name() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}

# The first run makes the test's folders (e2e_init) and starts dbus-run-session with HOME
# and the XDG folders already set, since the services that the bus starts (dconf among
# them) take their environment from it; inside, the script runs again, keeps those folders
# and leaves their removal to the first run. The bus's own chatter goes to
# $E2E_TMP/session-bus.log, the script's standard error (descriptor 3 on the way) stays.
e2e_init_session_bus() {
  if [[ -n "${E2E_SESSION_TMP:-}" ]]; then
    E2E_TMP=$E2E_SESSION_TMP
    E2E_KEEP=1
    { true >&3; } 2>/dev/null && exec 2>&3 3>&-
    trap e2e_cleanup EXIT
    trap 'exit 1' INT TERM HUP
    return 0
  fi
  e2e_init
  command -v dbus-run-session >/dev/null || e2e_fail "dbus-run-session is missing (package dbus)"
  unset DBUS_SESSION_BUS_ADDRESS
  E2E_SESSION_TMP=$E2E_TMP dbus-run-session -- bash "$0" "$@" 3>&2 2>>"$E2E_TMP/session-bus.log" &
  E2E_PIDS+=($!)
  wait $!
  exit $?
}

# Empties the entry box (Edit1), types "1,5" (the key filter lets the comma in only when it
# is the current symbol) and saves: the data file's line then shows which symbol is in force.
e2e_symbol_in_force() {
  local win=$1 file="$E2E_WORK/PointCommaTest.TXT"
  rm -f "$file"
  e2e_click_control "$win" "Enter a Number"
  e2e_key End shift+Home BackSpace
  xdotool type --delay 50 '1,5'
  e2e_click_control "$win" Save
  e2e_wait_until 15 grep -qE $'^(1,5 , 1,5|15 , 15)\r$' "$file" ||
    e2e_fail "Save wrote no data line of the entry 1,5 or 15: '$(tail -n 1 "$file" 2>/dev/null)'"
  if grep -q '^1,5 ' "$file"; then echo ","; else echo "."; fi
}

e2e_wait_symbol() {
  local win=$1 want=$2 what=$3 timeout=${4:-30} got
  local deadline=$((SECONDS + timeout))
  while :; do
    got=$(e2e_symbol_in_force "$win") || exit 1
    [[ "$got" == "$want" ]] && return 0
    ((SECONDS < deadline)) || e2e_fail "$what: '$got' is in force, expected '$want' within ${timeout}s"
    sleep 0.2
  done
}

