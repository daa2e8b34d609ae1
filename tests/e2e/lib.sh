# SPDX-License-Identifier: MIT
# Shared helpers of the end-to-end tests: the real program on a private display.
#
# Source this file from a bash test script; it brings the helpers of every concern with it:
#
#   lib/x_session.sh    the private X server (Xvfb, openbox), windows, clicks and keys
#                       (xdotool), screenshots and pixels
#   lib/controls.sh     the places of the main window's controls, by name
#   lib/colours.sh      the colours, contrast and pictures of a window (pixels.py)
#   lib/desktop_bus.sh  the session bus, the desktop's settings on it, the decimal symbol
#   lib/a11y.sh         the AT-SPI bus and the tree of the program (a11y_probe.py)
#   lib/compositors.sh  Wayland compositors: sway, mutter, kwin_wayland
#
# This file holds the core:
#
#   e2e_init                      # temp folder, own HOME and XDG folders, xdg-open stand-in,
#                                 # a trap that ends everything started here on exit
#   e2e_start_program [VAR=value ...]
#                                 # starts $TARVIK_EXE in $E2E_WORK, environment additions
#                                 # as for env(1); its pid in E2E_PID
#   e2e_wait_exit [SECONDS]       # waits for the program; its exit code in E2E_EXIT_CODE
#   e2e_wait_until SECONDS CMD... # runs CMD until it succeeds; false when the time is out
#   e2e_fail MESSAGE              # ends the test as failed
#   e2e_skip_unless CMD PACKAGE   # ends the test as skipped (exit 77) when CMD is missing
#   e2e_expect_eq GOT WANT WHAT   # fails unless GOT is WANT
#   e2e_expect_silent             # fails if the program wrote anything
#
# A daemon that starts processes of its own (a bus launcher, a compositor with Xwayland) is
# started with setsid and its process group added to E2E_GROUPS, so that nothing it started
# outlives the test.
#
# Every wait polls with a generous timeout and fails the test when it runs out; nothing
# sleeps a fixed time. Failing helpers print why on standard error and exit the script with
# status 1. The program's output goes to $E2E_TMP/program.out and program.err; the
# stand-in for xdg-open appends each call to $E2E_XDG_OPEN_LOG, one argument a line and a
# line "--" after each call.
#
# TARVIK_EXE names the built program; the test registration passes it in.

E2E_PIDS=()
# Process groups that end whole with the test: a daemon that starts daemons of its own is
# started with setsid, and its group listed here.
E2E_GROUPS=()
# Functions that e2e_cleanup runs after it has ended the processes of E2E_PIDS and E2E_GROUPS.
E2E_CLEANUPS=()
E2E_PID=
E2E_EXIT_CODE=
E2E_TMP=

E2E_SKIP=77
# This folder: the helpers find their scripts (pixels.py, a11y_probe.py) here.
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

e2e_fail() {
  echo "FAIL: $*" >&2
  if [[ -n "$E2E_TMP" && -s "$E2E_TMP/program.err" ]]; then
    echo "--- program's standard error:" >&2
    head -c 4000 "$E2E_TMP/program.err" >&2
  fi
  exit 1
}

e2e_skip_unless() {
  command -v "$1" >/dev/null && return 0
  echo "SKIP: $1 is missing (package $2); the test needs it" >&2
  exit "$E2E_SKIP"
}

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do
    kill -TERM "$pid" 2>/dev/null
  done
  for pid in "${E2E_PIDS[@]}"; do
    # A process that ignores TERM gets KILL after a while.
    local i
    for ((i = 0; i < 50; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  E2E_PIDS=()
  local group
  for group in "${E2E_GROUPS[@]}"; do
    kill -TERM -- "-$group" 2>/dev/null
  done
  for group in "${E2E_GROUPS[@]}"; do
    local i
    for ((i = 0; i < 50; i++)); do
      kill -0 -- "-$group" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- "-$group" 2>/dev/null
  done
  E2E_GROUPS=()
  local step
  for step in "${E2E_CLEANUPS[@]}"; do
    "$step"
  done
  E2E_CLEANUPS=()
  if [[ -n "$E2E_TMP" && -d "$E2E_TMP" && -z "${E2E_KEEP:-}" ]]; then
    rm -rf "$E2E_TMP"
  fi
}

e2e_init() {
  [[ -x "${TARVIK_EXE:-}" ]] || e2e_fail "TARVIK_EXE must name the built program (got '${TARVIK_EXE:-}')"
  E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-e2e.XXXXXX") || e2e_fail "cannot make a temp folder"
  trap e2e_cleanup EXIT
  trap 'exit 1' INT TERM HUP

  export HOME="$E2E_TMP/home"
  export XDG_CONFIG_HOME="$HOME/.config"
  export XDG_CACHE_HOME="$HOME/.cache"
  export XDG_DATA_HOME="$HOME/.local/share"
  export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  # Nothing of the machine's desktop session may leak in.
  unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XAUTHORITY SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS
  unset XDG_SESSION_TYPE XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/no-bus"

  E2E_WORK="$E2E_TMP/work"
  mkdir -p "$E2E_WORK"

  # A recording stand-in for xdg-open, first on PATH: a real one might start an editor.
  E2E_XDG_OPEN_LOG="$E2E_TMP/xdg-open.log"
  mkdir -p "$E2E_TMP/bin"
  cat >"$E2E_TMP/bin/xdg-open" <<EOF
#!/bin/sh
for arg in "\$@"; do printf '%s\n' "\$arg"; done >>"$E2E_XDG_OPEN_LOG"
echo -- >>"$E2E_XDG_OPEN_LOG"
EOF
  chmod +x "$E2E_TMP/bin/xdg-open"
  export PATH="$E2E_TMP/bin:$PATH"
  export E2E_TMP E2E_WORK E2E_XDG_OPEN_LOG
}

# Runs "$@" every tenth of a second until it succeeds; false after TIMEOUT seconds.
e2e_wait_until() {
  local timeout=$1
  shift
  local deadline=$((SECONDS + timeout))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

e2e_start_program() {
  (cd "$E2E_WORK" && exec env "$@" "$TARVIK_EXE" >"$E2E_TMP/program.out" 2>"$E2E_TMP/program.err") &
  E2E_PID=$!
  E2E_PIDS+=("$E2E_PID")
}

# Waits for the program started by e2e_start_program to end; its code in E2E_EXIT_CODE.
e2e_wait_exit() {
  local timeout=${1:-30}
  e2e_wait_until "$timeout" e2e_program_ended ||
    e2e_fail "the program did not end within ${timeout}s (${BASH_SOURCE[1]##*/} line ${BASH_LINENO[0]})"
  wait "$E2E_PID"
  E2E_EXIT_CODE=$?
}

e2e_program_ended() {
  ! kill -0 "$E2E_PID" 2>/dev/null
}

e2e_expect_eq() {
  [[ "$1" == "$2" ]] || e2e_fail "$3: got '$1', expected '$2'"
}

# The program wrote nothing on standard output or error.
e2e_expect_silent() {
  [[ ! -s "$E2E_TMP/program.out" ]] || e2e_fail "the program wrote on standard output: $(head -c 400 "$E2E_TMP/program.out")"
  [[ ! -s "$E2E_TMP/program.err" ]] || e2e_fail "the program wrote on standard error: $(head -c 400 "$E2E_TMP/program.err")"
}

source "$E2E_DIR/lib/x_session.sh"
source "$E2E_DIR/lib/controls.sh"
source "$E2E_DIR/lib/colours.sh"
source "$E2E_DIR/lib/desktop_bus.sh"
source "$E2E_DIR/lib/a11y.sh"
source "$E2E_DIR/lib/compositors.sh"
