#!/bin/bash
# SPDX-License-Identifier: MIT
# A display that takes the connection and never answers holds no start: an X server on TCP
# that never speaks and a stopped Xvfb end the program within a few seconds with the
# start-up error that names the display (code 1); a Wayland compositor's socket that never
# speaks beside an X server that answers, in every way that leads to Wayland (WAYLAND_DISPLAY,
# a Wayland session, QT_QPA_PLATFORM's list), leaves the window to the X server.
source "$(dirname "$0")/lib.sh"
e2e_init
command -v python3 >/dev/null || e2e_fail "python3 is missing (package python3)"

# Runs the program to its end with the given environment additions; sets CODE and ERR, and
# fails unless it ended within a few seconds.
run_to_end() {
  local started=$SECONDS
  (cd "$E2E_WORK" && timeout 30 env "$@" "$TARVIK_EXE" >"$E2E_TMP/out" 2>"$E2E_TMP/err")
  CODE=$?
  ERR=$(cat "$E2E_TMP/err")
  [[ $CODE -ne 124 ]] || e2e_fail "$*: the program hung"
  ((SECONDS - started <= 10)) || e2e_fail "$*: the program took $((SECONDS - started)) s to end"
}
expect_start_up_error() {
  e2e_expect_eq "$CODE" 1 "exit code"
  [[ "$ERR" =~ ^Exception\ EDisplayError\ in\ module\ TarvikProject\ at\ [0-9A-F]{8,}\.$'\n'(.*)$ ]] ||
    e2e_fail "standard error is not the start-up error text: '$ERR'"
  e2e_expect_eq "${BASH_REMATCH[1]}" "$1" "message"
}
# The window on the X server within a few seconds, and a program that ends cleanly.
expect_window_on_x() {
  local started=$SECONDS win
  win=$(e2e_wait_window '^Tarvik Demo$' 10) || exit 1
  e2e_wait_ready "$win" 20
  ((SECONDS - started <= 10)) || e2e_fail "$1: the window took $((SECONDS - started)) s"
  e2e_click_control "$win" Exit
  e2e_wait_exit 15
  xdotool mousemove 0 0
  e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code ($1)"
  e2e_expect_silent
}

# The silent peers, which take every connection and hold it without a word: an X server on
# the loopback (display N is port 6000 + N) and a Wayland compositor's socket.
python3 - "$XDG_RUNTIME_DIR/wayland-silent" >"$E2E_TMP/peers" <<'PY' &
import socket, sys, threading
wayland = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
wayland.bind(sys.argv[1])
wayland.listen(8)
for number in range(400, 2000):
    x = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        x.bind(("127.0.0.1", 6000 + number))
        break
    except OSError:
        x.close()
x.listen(8)
held = []
def hold(server):
    while True:
        held.append(server.accept())
threading.Thread(target=hold, args=(wayland,), daemon=True).start()
print(number, flush=True)
hold(x)
PY
E2E_PIDS+=($!)
e2e_wait_until 60 test -s "$E2E_TMP/peers" || e2e_fail "the silent peers did not start"
silent_x="127.0.0.1:$(head -1 "$E2E_TMP/peers")"

run_to_end DISPLAY="$silent_x"
expect_start_up_error "Display $silent_x does not answer."
run_to_end WAYLAND_DISPLAY=wayland-silent
expect_start_up_error "Wayland display wayland-silent does not answer."

e2e_start_x
xvfb_pid=${E2E_PIDS[-2]}

# Beside an X server that answers, the silent compositor is passed over.
e2e_start_program LANG=en_US.UTF-8 WAYLAND_DISPLAY=wayland-silent
expect_window_on_x "WAYLAND_DISPLAY silent"
e2e_start_program LANG=en_US.UTF-8 WAYLAND_DISPLAY=wayland-silent XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE
expect_window_on_x "a Wayland session, its compositor silent"
e2e_start_program LANG=en_US.UTF-8 WAYLAND_DISPLAY=wayland-silent QT_QPA_PLATFORM="wayland;xcb"
expect_window_on_x "QT_QPA_PLATFORM=wayland;xcb, the compositor silent"

# A stopped X server.
resume_x() { kill -CONT "$xvfb_pid" 2>/dev/null; }
E2E_CLEANUPS=(resume_x "${E2E_CLEANUPS[@]}")
kill -STOP "$xvfb_pid"
run_to_end
expect_start_up_error "Display $DISPLAY does not answer."
run_to_end WAYLAND_DISPLAY=wayland-silent QT_QPA_PLATFORM="xcb;wayland"
expect_start_up_error "Display $DISPLAY does not answer."
resume_x
