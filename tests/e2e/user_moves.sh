#!/bin/bash
# SPDX-License-Identifier: MIT
# A main window that the user maximises or moves in its first seconds, while the program may
# still place it for the window manager's frame, stays as the user made it: maximised and
# whole on the screen, or where it was moved. Likewise a window that the window manager moves
# as it sets a frame that comes late. The program centres the window once; a later frame
# places it again only while nobody has touched it.
#
#   user_moves.sh openbox|wm
#
# openbox: openbox itself, whose maximised windows get a frame without borders (a frame
# change). wm: tarvik_frame_extents_wm, which draws no frame and sets the real extents late
# (--late MS), first within the time that the program waits for them after the window's
# first activation and then after it; with --late-move X,Y it moves the window as it sets
# them. Each case starts the program anew on the same X server, maximises the window
# (_NET_WM_STATE, as a pager asks it: tarvik_maximise) or moves it (a configure request, as xdotool sends it)
# at a moment after the window appears, and watches it until the program has nothing more to
# wait for.
source "$(dirname "$0")/lib.sh"

wm=${1:-}
[[ "$wm" == openbox || "$wm" == wm ]] || e2e_fail "usage: user_moves.sh openbox|wm"
e2e_init
wm_helper="$TARVIK_BUILD_DIR/tests/helpers/tarvik_frame_extents_wm"
maximise="$TARVIK_BUILD_DIR/tests/helpers/tarvik_maximise"
[[ -x "$wm_helper" && -x "$maximise" ]] || e2e_fail "no $wm_helper or $maximise: build the tests first"

# "WINDOW MANAGER'S OPTIONS|ACTION|SECONDS AFTER THE WINDOW APPEARS|EXPECTED CLIENT CORNER";
# the corner only where the window manager moves the window.
if [[ "$wm" == openbox ]]; then
  e2e_start_x
  cases=()
  for action in maximise move; do
    for at in 0.2 0.5 1 1.5; do cases+=("|$action|$at|"); done
  done
else
  e2e_start_bare_x
  cases=()
  for action in maximise move; do
    for at in 0.2 0.5 1 1.5; do cases+=("--late 1800|$action|$at|"); done
  done
  cases+=(
    # The late watch's frame after the user's move or maximise.
    "--late 4000|move|1|"
    "--late 4000|maximise|1|"
    # The window manager moves the window as it sets the frame.
    "--late 1000 --late-move 40,50|none||40 50"
    "--late 4000 --late-move 40,50|none||40 50"
  )
fi

now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }

# Runs CHECK every fifth of a second until END_MS; fails the case as soon as it does not hold.
holds_until() {
  local end_ms=$1
  shift
  while (($(now_ms) < end_ms)); do
    "$@" || return 1
    sleep 0.2
  done
  "$@"
}

maximised_whole() {
  local state
  state=$(e2e_prop "$win" _NET_WM_STATE)
  [[ "$state" == *_NET_WM_STATE_MAXIMIZED_VERT* && "$state" == *_NET_WM_STATE_MAXIMIZED_HORZ* ]] || return 1
  read -r x y w h <<<"$(e2e_outer "$win")" || return 1
  ((x >= 0 && y >= 0 && x + w <= 1024 && y + h <= 768 && w >= 1000 && h >= 700))
}

at_corner() {
  read -r x y w h <<<"$(e2e_geometry "$win")"
  [[ "$x $y" == "$1" && "$w $h" == "286 381" ]]
}

# The client's corner once it stays put for a moment (two looks 0.3 s apart agree).
settled_corner() {
  local first second
  first=$(e2e_geometry "$win")
  sleep 0.3
  second=$(e2e_geometry "$win")
  [[ "$first" == "$second" ]] && echo "${second% * *}"
}

last_options=unset
wm_pid=
failures=()
for case in "${cases[@]}"; do
  IFS='|' read -r options action at expected <<<"$case"
  what="${options:-openbox}: $action${at:+ at $at s}"
  if [[ "$wm" == wm && "$options" != "$last_options" ]]; then
    if [[ -n "$wm_pid" ]]; then
      kill "$wm_pid"
      wait "$wm_pid" 2>/dev/null
    fi
    # shellcheck disable=SC2086 # the options are words
    "$wm_helper" $options 4 4 24 4 >"$E2E_TMP/wm.out" 2>"$E2E_TMP/wm.err" &
    wm_pid=$!
    E2E_PIDS+=("$wm_pid")
    e2e_wait_until 15 grep -q '^ready$' "$E2E_TMP/wm.out" ||
      e2e_fail "the window manager did not start: $(cat "$E2E_TMP/wm.err")"
    last_options=$options
  fi
  late_ms=$(sed -n 's/.*--late \([0-9]*\).*/\1/p' <<<"$options")

  e2e_start_program LC_ALL=C.UTF-8
  win=$(e2e_wait_window '^Tarvik Demo$') || exit 1
  appeared=$(now_ms)
  # The program waits for the frame until two seconds after the first activation, and for
  # a late one as long as the window manager takes; by then everything it does is done.
  end=$((appeared + (late_ms > 1500 ? late_ms + 2000 : 3500)))
  before=$(e2e_geometry "$win")
  [[ -n "$at" ]] && sleep "$at"

  result=
  case $action in
    maximise)
      "$maximise" "$win" || e2e_fail "$what: asking to maximise the window"
      e2e_wait_until 5 maximised_whole && holds_until "$end" maximised_whole ||
        result="not maximised and whole on the screen: frame at $(e2e_outer "$win"), state $(e2e_prop "$win" _NET_WM_STATE)"
      ;;
    move)
      xdotool windowmove "$win" 40 50
      moved_to=
      moved() { moved_to=$(settled_corner) && [[ -n "$moved_to" && "$moved_to" != "${before% * *}" ]]; }
      if ! e2e_wait_until 5 moved; then
        result="did not move from $before"
      elif ! holds_until "$end" at_corner "$moved_to"; then
        result="moved to $moved_to, then put at $(e2e_geometry "$win")"
      fi
      ;;
    none)
      e2e_wait_until $((late_ms / 1000 + 5)) at_corner "$expected" && holds_until "$end" at_corner "$expected" ||
        result="the window manager put the client at $expected, it is at $(e2e_geometry "$win")"
      ;;
  esac
  if [[ -n "$result" ]]; then
    echo "FAIL $what: $result" >&2
    failures+=("$what")
  else
    echo "ok   $what"
  fi

  kill "$E2E_PID"
  wait "$E2E_PID" 2>/dev/null
  e2e_wait_until 15 e2e_window_gone '^Tarvik Demo$' || e2e_fail "the window stayed after the program ended"
done
((${#failures[@]} == 0)) || e2e_fail "${#failures[@]} of ${#cases[@]} cases: ${failures[*]}"
