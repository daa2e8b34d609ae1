#!/bin/bash
# SPDX-License-Identifier: MIT
# Buses that cannot be reached or never speak, over the transports other than a stopped
# daemon's socket: a session bus whose socket's queue of waiting connections is full, a
# session bus over TCP that takes the connection and never answers, and the same for the
# AT-SPI bus behind a session bus that answers. None holds the start: the window
# shows within a few seconds, answers, and the program ends cleanly without a word; and
# the editor that Open File starts gets the user's buses back.
source "$(dirname "$0")/lib.sh"
e2e_init
command -v dbus-daemon >/dev/null || e2e_fail "dbus-daemon is missing (package dbus)"
command -v python3 >/dev/null || e2e_fail "python3 is missing (package python3)"

# The silent peers: a unix socket listening with a queue of none, filled until a
# connection would wait, and a TCP socket on the loopback that never accepts. They live
# until the test ends.
python3 - "$E2E_TMP/full-bus" >"$E2E_TMP/peers" <<'EOF' &
import socket, sys, time
full = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
full.bind(sys.argv[1])
full.listen(0)
queued = []
while True:
    client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    client.setblocking(False)
    try:
        client.connect(sys.argv[1])
    except BlockingIOError:
        break
    queued.append(client)
silent = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
silent.bind(("127.0.0.1", 0))
silent.listen(4)
print(silent.getsockname()[1], flush=True)
time.sleep(600)
EOF
E2E_PIDS+=($!)
e2e_wait_until 10 test -s "$E2E_TMP/peers" || e2e_fail "the silent peers did not start"
silent_tcp="tcp:host=127.0.0.1,port=$(head -1 "$E2E_TMP/peers")"

# The window within a few seconds of the start (each check waits about one), framed, and
# a program that answers a click on Exit.
expect_window_and_exit() {
  local started=$SECONDS win
  win=$(e2e_wait_window '^Tarvik Demo$' 8) || exit 1
  e2e_wait_ready "$win" 20
  ((SECONDS - started <= 10)) || e2e_fail "$1: the window took $((SECONDS - started)) s"
  e2e_click_control "$win" Exit
  e2e_wait_exit 15
  # The next window opens at the same place: a pointer left on its Exit button would keep
  # the next click's --sync waiting for a move.
  xdotool mousemove 0 0
  e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code ($1)"
  e2e_expect_silent
}
e2e_start_x

e2e_start_program LANG=en_US.UTF-8 DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/full-bus"
expect_window_and_exit "session bus with a full queue"

e2e_start_program LANG=en_US.UTF-8 DBUS_SESSION_BUS_ADDRESS="$silent_tcp"
expect_window_and_exit "silent session bus over TCP"

e2e_start_program LANG=en_US.UTF-8 DBUS_SESSION_BUS_ADDRESS="tcp:host=127.0.0.1,port=1;$silent_tcp"
expect_window_and_exit "a refused TCP entry, then a silent one"

session="unix:path=$E2E_TMP/session-bus"
bus_pid=$(dbus-daemon --session --fork --nopidfile --print-pid --address="$session" \
  2>>"$E2E_TMP/session-bus.log") || e2e_fail "dbus-daemon did not start"
E2E_PIDS+=("$bus_pid")
e2e_start_program LANG=en_US.UTF-8 DBUS_SESSION_BUS_ADDRESS="$session" AT_SPI_BUS_ADDRESS="$silent_tcp"
expect_window_and_exit "silent accessibility bus over TCP"

# The editor that Open File starts gets the user's environment, not the dead ends that the
# program made for its own libraries: the buses and Qt's platform list as the user set them,
# and no NO_AT_BRIDGE that the user did not set. A stand-in for xdg-open records it.
cat >"$E2E_TMP/bin/xdg-open" <<EOF2
#!/bin/sh
env >"$E2E_TMP/xdg-open.env.part" && mv "$E2E_TMP/xdg-open.env.part" "$E2E_TMP/xdg-open.env"
EOF2
e2e_start_program -u NO_AT_BRIDGE LANG=en_US.UTF-8 DBUS_SESSION_BUS_ADDRESS="$silent_tcp" \
  AT_SPI_BUS_ADDRESS="$silent_tcp" QT_QPA_PLATFORM="garbage;xcb"
win=$(e2e_wait_main_window) || exit 1
e2e_click_control "$win" "Open File"
e2e_wait_until 15 test -e "$E2E_TMP/xdg-open.env" || e2e_fail "xdg-open was not started"
for variable in DBUS_SESSION_BUS_ADDRESS="$silent_tcp" AT_SPI_BUS_ADDRESS="$silent_tcp" \
  QT_QPA_PLATFORM="garbage;xcb"; do
  grep -qxF "$variable" "$E2E_TMP/xdg-open.env" ||
    e2e_fail "the editor did not get $variable: $(grep -E '^(DBUS_SESSION|AT_SPI|QT_QPA)' "$E2E_TMP/xdg-open.env")"
done
! grep -q '^NO_AT_BRIDGE=' "$E2E_TMP/xdg-open.env" || e2e_fail "the editor got NO_AT_BRIDGE, which the user did not set"
e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code (Open File)"
