# Shared helpers of the end-to-end tests: the real program on a private X server.
#
# Source this file from a bash test script, then:
#
#   e2e_init                      # temp folder, own HOME and XDG folders, xdg-open stand-in,
#                                 # a trap that ends everything started here on exit
#   e2e_start_x                   # private Xvfb (1024x768x24) with openbox; exports DISPLAY
#   e2e_start_program [VAR=value ...]
#                                 # starts $TARVIK_EXE in $E2E_WORK, environment additions
#                                 # as for env(1); its pid in E2E_PID
#   win=$(e2e_wait_window '^Tarvik Demo$') || exit 1
#   win=$(e2e_wait_main_window) || exit 1
#                                 # the same, once framed, placed and focused
#   e2e_click "$win" X Y          # left click at client coordinates of a window
#   e2e_key KEY...                # keys through XTEST to the focused window
#   e2e_wait_exit [SECONDS]       # waits for the program; its exit code in E2E_EXIT_CODE
#
# Every wait polls with a generous timeout and fails the test when it runs out; nothing
# sleeps a fixed time. Failing helpers print why on standard error and exit the script with
# status 1. The program's output goes to $E2E_TMP/program.out and program.err; the
# stand-in for xdg-open appends each call to $E2E_XDG_OPEN_LOG, one argument a line and a
# line "--" after each call.
#
# TARVIK_EXE names the built program; the test registration passes it in.

E2E_PIDS=()
# Functions that e2e_cleanup runs after it has ended the processes of E2E_PIDS.
E2E_CLEANUPS=()
E2E_PID=
E2E_EXIT_CODE=
E2E_TMP=

e2e_fail() {
  echo "FAIL: $*" >&2
  if [[ -n "$E2E_TMP" && -s "$E2E_TMP/program.err" ]]; then
    echo "--- program's standard error:" >&2
    head -c 4000 "$E2E_TMP/program.err" >&2
  fi
  exit 1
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

e2e_start_x() {
  local fd_file="$E2E_TMP/displayfd"
  : >"$fd_file"
  # Xvfb picks a free display number itself and writes it to the descriptor.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fd_file" \
    >"$E2E_TMP/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_until 30 grep -q '^[0-9][0-9]*$' "$fd_file" || e2e_fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$fd_file")"

  openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_until 30 e2e_wm_running || e2e_fail "openbox did not start on $DISPLAY"
}

# Counts the X server's bells from here on: bell_count tells how many have sounded.
e2e_start_bell_watch() {
  E2E_BELLS="$E2E_TMP/bells"
  "$TARVIK_BUILD_DIR/tests/helpers/tarvik_bell_watch" >"$E2E_BELLS" &
  E2E_PIDS+=($!)
  e2e_wait_until 15 grep -q '^ready$' "$E2E_BELLS" || e2e_fail "the bell watch did not start"
}
bell_count() { grep -c '^bell$' "$E2E_BELLS"; }

e2e_wm_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

e2e_start_program() {
  (cd "$E2E_WORK" && exec env "$@" "$TARVIK_EXE" >"$E2E_TMP/program.out" 2>"$E2E_TMP/program.err") &
  E2E_PID=$!
  E2E_PIDS+=("$E2E_PID")
}

# The id of the first visible window of the program (WM_CLASS TarvikProject) whose name
# matches the (anchored) regular expression: mutter 48 draws the frames of X11 windows in a
# client of its own, whose frame windows carry the same names.
e2e_find_window() {
  local id
  for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
    if [[ "$(xprop -id "$id" WM_CLASS 2>/dev/null)" == *'"TarvikProject"'* ]]; then
      echo "$id"
      return
    fi
  done
}

e2e_wait_window() {
  local regex=$1 timeout=${2:-60} id=
  local deadline=$((SECONDS + timeout))
  while [[ -z "$id" ]]; do
    id=$(e2e_find_window "$regex")
    [[ -n "$id" ]] && break
    ((SECONDS < deadline)) || e2e_fail "no window matching '$regex' within ${timeout}s"
    sleep 0.1
  done
  echo "$id"
}

# Whether a window is the window manager's active one and holds the keyboard focus.
e2e_focused_on() {
  [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" && "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]]
}

# Waits until the window manager has framed a window, stopped moving it, and given it the
# focus (asking for that when it does not come on its own). Clicks and keys sent earlier
# may land beside the window or before the window manager knows it.
e2e_wait_ready() {
  local win=$1 timeout=${2:-60}
  local deadline=$((SECONDS + timeout)) frame= last= now= root
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  while :; do
    frame=$(e2e_frame "$win")
    if [[ -n "$frame" && "$frame" != "$root" ]]; then
      now=$(e2e_geometry "$frame")
      [[ -n "$now" && "$now" == "$last" ]] && break
      last=$now
    fi
    ((SECONDS < deadline)) || e2e_fail "window $win was not framed and placed within ${timeout}s"
    sleep 0.1
  done
  e2e_wait_until 3 e2e_focused_on "$win" && return 0
  xdotool windowactivate "$win" >/dev/null 2>&1
  e2e_wait_until "$timeout" e2e_focused_on "$win" || e2e_fail "window $win did not get the focus"
}

# The program's main window once it is ready for clicks and keys.
e2e_wait_main_window() {
  local win
  win=$(e2e_wait_window '^Tarvik Demo$' "${1:-60}") || exit 1
  e2e_wait_ready "$win" "${1:-60}"
  echo "$win"
}

e2e_window_gone() {
  [[ -z "$(e2e_find_window "$1")" ]]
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

# The window manager's frame of a client window: its parent.
e2e_frame() {
  xwininfo -id "$1" -tree | awk '/Parent window id:/ {print $4}'
}

# "X Y WIDTH HEIGHT" of a window, X and Y on the screen.
e2e_geometry() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X:/ {x = $4}
    /Absolute upper-left Y:/ {y = $4}
    /^ *Width:/ {w = $2}
    /^ *Height:/ {h = $2}
    END {print x, y, w, h}'
}

# One property of a window as xprop prints its value (after " = ").
e2e_prop() {
  xprop -id "$1" "$2" | sed -n 's/^[^=]* = //p'
}

# Asks the window manager to activate a window and waits until it has the focus.
e2e_activate() {
  xdotool windowactivate "$1" >/dev/null 2>&1
  e2e_wait_until 15 e2e_focused_on "$1" || e2e_fail "window $1 did not get the focus"
}

# A left click at client coordinates X Y of a window.
e2e_click() {
  xdotool mousemove --sync --window "$1" "$2" "$3" click 1
}

e2e_key() {
  xdotool key --delay 50 "$@"
}

e2e_screenshot() {
  import -window root "$1" || e2e_fail "cannot take a screenshot"
}

# "R,G,B" of the pixel at X Y of a picture.
# "R,G,B" of the pixel at X Y of a picture. Read as binary PPM, which is always red, green
# and blue: ImageMagick 7 (Debian 13) keeps a picture of black and white alone as grey, and
# its text output then has one value a pixel.
e2e_pixel() {
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 ppm:- | tail -c 3 | od -An -tu1 |
    awk 'NF == 3 {print $1 "," $2 "," $3}'
}

e2e_expect_eq() {
  [[ "$1" == "$2" ]] || e2e_fail "$3: got '$1', expected '$2'"
}

# The text of the edit box at client coordinates X Y of a window, through the box's own
# select-all and copy.
e2e_box_text() {
  printf '' | xclip -selection clipboard
  e2e_click "$1" "$2" "$3"
  e2e_key ctrl+a ctrl+c
  xclip -o -selection clipboard 2>/dev/null
}

# The program wrote nothing on standard output or error.
e2e_expect_silent() {
  [[ ! -s "$E2E_TMP/program.out" ]] || e2e_fail "the program wrote on standard output: $(head -c 400 "$E2E_TMP/program.out")"
  [[ ! -s "$E2E_TMP/program.err" ]] || e2e_fail "the program wrote on standard error: $(head -c 400 "$E2E_TMP/program.err")"
}

# Accessibility, as a screen reader reaches the program (AT-SPI):
#
#   e2e_run_in_session_bus CMD... # runs CMD inside a session bus of its own
#                                 # (dbus-run-session) with the test's HOME, XDG folders and
#                                 # display; its exit status is CMD's
#   e2e_init_in_session           # first call of a script that e2e_run_in_session_bus
#                                 # runs: keeps the caller's temp folder and X server, ends
#                                 # what this script starts when it exits
#   e2e_start_a11y_bus            # the accessibility bus (at-spi-bus-launcher), switched on
#                                 # as a screen reader does; before e2e_start_program
#   e2e_a11y COMMAND [ARGS...]    # the program's accessibility tree through pyatspi
#                                 # (tests/e2e/a11y_probe.py: dump, has, text, press)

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

# The program reads the switch when it starts: start it afterwards.
e2e_start_a11y_bus() {
  local launcher=/usr/libexec/at-spi-bus-launcher
  [[ -x "$launcher" ]] || e2e_fail "$launcher is missing (package at-spi2-core)"
  "$launcher" --launch-immediately >"$E2E_TMP/at-spi-bus-launcher.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_until 30 e2e_bus_has_name org.a11y.Bus || e2e_fail "the accessibility bus did not start"
  # What a screen reader does: org.a11y.Status.IsEnabled on org.a11y.Bus set to true.
  local property=(--session --dest org.a11y.Bus --object-path /org/a11y/bus
    --method org.freedesktop.DBus.Properties)
  gdbus call "${property[@]}.Set" org.a11y.Status IsEnabled '<true>' >/dev/null ||
    e2e_fail "cannot switch accessibility on"
  e2e_expect_eq "$(gdbus call "${property[@]}.Get" org.a11y.Status IsEnabled)" "(<true>,)" \
    "org.a11y.Status IsEnabled"
}

# Debian's own Python, which has pyatspi (the PATH's python3 may be another).
e2e_a11y() {
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/a11y_probe.py" "$E2E_PID" "$@"
}

# The desktop's services and the decimal symbol in force:
#
#   e2e_init_session_bus "$@"     # instead of e2e_init: the rest of the script runs inside a
#                                 # D-Bus session bus of its own (dbus-run-session)
#   e2e_symbol_in_force "$win"    # "," or "." as the number entry takes it
#   e2e_wait_symbol "$win" SYMBOL WHAT [SECONDS]
#                                 # waits until SYMBOL is in force, or fails naming WHAT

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

# Empties the entry box Edit1, types "1,5" (the key filter lets the comma in only when it
# is the current symbol) and saves: the data file's line then shows which symbol is in force.
e2e_symbol_in_force() {
  local win=$1 file="$E2E_WORK/PointCommaTest.TXT"
  rm -f "$file"
  e2e_click "$win" 65 166
  e2e_key End shift+Home BackSpace
  xdotool type --delay 50 '1,5'
  e2e_click "$win" 128 215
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

# A Wayland session: Debian's sway, headless, as GNOME and KDE users meet a compositor
# (sway is a real one, and one that runs without a screen):
#
#   e2e_start_sway                # headless sway with Xwayland; exports WAYLAND_DISPLAY (the
#                                 # socket's absolute path) and SWAYSOCK. As root it runs as
#                                 # a user made for the test (sway refuses root), removed
#                                 # again at exit
#   e2e_start_xwayland            # exports DISPLAY of sway's Xwayland, open to this user: the
#                                 # way of a program started in a GNOME or KDE Wayland session
#   e2e_sway_window PID           # the compositor's view of the window of process PID:
#                                 # "SHELL<TAB>APP_ID<TAB>CLASS<TAB>TITLE<TAB>FOCUSED";
#                                 # status 1 while it has none
#   e2e_wtype ARGS...             # keys from the compositor's virtual keyboard (wtype)
#   e2e_wl_copy TEXT              # TEXT as the Wayland clipboard's contents
#
# Sway's output goes to $E2E_TMP/sway.log.

E2E_SWAY_USER=
E2E_SWAY_DIR=
E2E_AS_SWAY_USER=()

# The command prefix that runs a program as the compositor's user (none: as this one). It
# execs the program, so that a process started with it in the background is the program.
e2e_sway_user_prefix() {
  E2E_AS_SWAY_USER=()
  [[ -n "$E2E_SWAY_USER" ]] &&
    E2E_AS_SWAY_USER=(setpriv --reuid="$E2E_SWAY_USER" --regid="$E2E_SWAY_USER" --init-groups)
}

# The processes whose real user id is $1, from /proc (procps may be missing).
e2e_pids_of() {
  local dir key uid _
  for dir in /proc/[0-9]*; do
    while read -r key uid _; do
      if [[ "$key" == Uid: ]]; then
        [[ "$uid" == "$1" ]] && echo "${dir#/proc/}"
        break
      fi
    done 2>/dev/null <"$dir/status"
  done
}

# Ends what is left of the test user's processes (Xwayland ends a moment after sway), then
# removes the user.
e2e_remove_sway_user() {
  [[ -n "$E2E_SWAY_USER" ]] || return 0
  local uid pid i
  if uid=$(id -u "$E2E_SWAY_USER" 2>/dev/null); then
    for ((i = 0; i < 50; i++)); do
      [[ -z "$(e2e_pids_of "$uid")" ]] && break
      sleep 0.1
    done
    for pid in $(e2e_pids_of "$uid"); do
      kill -KILL "$pid" 2>/dev/null
    done
    # Another test's useradd or userdel may hold the password file's lock for a moment.
    for ((i = 0; i < 100; i++)); do
      userdel "$E2E_SWAY_USER" 2>/dev/null && break
      sleep 0.1
    done
    id -u "$E2E_SWAY_USER" >/dev/null 2>&1 && echo "could not remove the user $E2E_SWAY_USER" >&2
  fi
  E2E_SWAY_USER=
}

e2e_sway_answers() {
  swaymsg -t get_version >/dev/null 2>&1
}

# Finds sway's sockets in its runtime folder.
e2e_sway_sockets() {
  local sockets
  sockets=("$E2E_SWAY_DIR"/sway-ipc.*.sock)
  [[ -S "${sockets[0]}" ]] || return 1
  export SWAYSOCK=${sockets[0]}
  sockets=("$E2E_SWAY_DIR"/wayland-[0-9])
  [[ -S "${sockets[0]}" ]] || return 1
  export WAYLAND_DISPLAY=${sockets[0]}
}

e2e_start_sway() {
  command -v sway >/dev/null || e2e_fail "sway is missing (package sway)"
  E2E_SWAY_DIR="$E2E_TMP/sway"
  mkdir -m 700 "$E2E_SWAY_DIR" || e2e_fail "cannot make $E2E_SWAY_DIR"
  # Sway's folder (its runtime folder and home) is its user's; the test's own folder only
  # lets it pass.
  chmod 711 "$E2E_TMP"
  printf '%s\n' 'xwayland enable' 'output HEADLESS-1 resolution 1024x768' >"$E2E_SWAY_DIR/config"
  if [[ "$(id -u)" -eq 0 ]]; then
    # A user of this test's own, so that tests running side by side each remove theirs.
    local name="tarvik-e2e-$$" i
    E2E_CLEANUPS+=(e2e_remove_sway_user)
    for ((i = 0; i < 100; i++)); do
      useradd --system --user-group --no-create-home --home-dir /nonexistent \
        --shell /usr/sbin/nologin "$name" 2>>"$E2E_TMP/useradd.log" && break
      sleep 0.1
    done
    id -u "$name" >/dev/null 2>&1 || e2e_fail "cannot make the test user $name: $(tail -n 1 "$E2E_TMP/useradd.log")"
    E2E_SWAY_USER=$name
    chown -R "$name:" "$E2E_SWAY_DIR"
  fi
  # Nothing of the test's environment but what sway needs.
  e2e_sway_user_prefix
  "${E2E_AS_SWAY_USER[@]}" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$E2E_SWAY_DIR" \
    XDG_RUNTIME_DIR="$E2E_SWAY_DIR" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman sway -c "$E2E_SWAY_DIR/config" >"$E2E_TMP/sway.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_until 30 e2e_sway_sockets || e2e_fail "sway did not start: $(tail -n 5 "$E2E_TMP/sway.log")"
  e2e_wait_until 30 e2e_sway_answers || e2e_fail "sway does not answer on $SWAYSOCK"
}

e2e_start_xwayland() {
  local file="$E2E_SWAY_DIR/display"
  # Sway's children get the DISPLAY of its Xwayland (which starts with its first client).
  swaymsg exec "echo \"\$DISPLAY\" >$file.new && mv $file.new $file" >/dev/null || e2e_fail "swaymsg exec"
  e2e_wait_until 30 test -s "$file" || e2e_fail "sway gave its children no DISPLAY"
  DISPLAY=$(cat "$file")
  [[ -n "$DISPLAY" ]] || e2e_fail "sway runs without Xwayland"
  export DISPLAY
  if [[ -n "$E2E_SWAY_USER" ]]; then
    command -v xhost >/dev/null || e2e_fail "xhost is missing (package x11-xserver-utils)"
    e2e_sway_user_prefix
    e2e_wait_until 30 "${E2E_AS_SWAY_USER[@]}" env DISPLAY="$DISPLAY" xhost "+si:localuser:$(id -un)" \
      >/dev/null 2>&1 || e2e_fail "cannot open Xwayland's $DISPLAY to $(id -un)"
  fi
  e2e_wait_until 30 xdpyinfo >/dev/null 2>&1 || e2e_fail "Xwayland's $DISPLAY does not answer"
}

e2e_sway_window() {
  swaymsg -r -t get_tree 2>/dev/null | /usr/bin/python3 -c '
import json, sys

def walk(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from walk(child)

for node in walk(json.load(sys.stdin)):
    if node.get("pid") == int(sys.argv[1]) and node.get("type") in ("con", "floating_con"):
        x11 = node.get("window_properties") or {}
        fields = (node.get("shell"), node.get("app_id"), x11.get("class"), node.get("name"),
                  node.get("focused"))
        print("\t".join(str(v) for v in fields))
        sys.exit(0)
sys.exit(1)
' "$1"
}

e2e_wtype() {
  wtype "$@" || e2e_fail "wtype $*"
}

e2e_wl_copy() {
  # In the foreground, so that it is the test's to end; it serves the text until then.
  printf '%s' "$1" | wl-copy --foreground >"$E2E_TMP/wl-copy.log" 2>&1 &
  E2E_PIDS+=($!)
  local want=$1
  e2e_wl_holds() { [[ "$(wl-paste --no-newline 2>/dev/null)" == "$want" ]]; }
  e2e_wait_until 15 e2e_wl_holds || e2e_fail "the Wayland clipboard holds '$(wl-paste --no-newline 2>/dev/null)'"
}
