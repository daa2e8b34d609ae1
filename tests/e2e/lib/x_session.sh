# SPDX-License-Identifier: MIT
# The private X server of a test: Xvfb with openbox, the program's windows on it, the
# pointer and keyboard through XTEST (xdotool), screenshots and their pixels.
#
#   e2e_start_x                   # private Xvfb (1024x768x24, or E2E_SCREEN WIDTHxHEIGHT)
#                                 # with openbox; exports DISPLAY
#   e2e_start_bare_x              # the same Xvfb without a window manager (the test brings one)
#   win=$(e2e_wait_window '^Tarvik Demo$') || exit 1
#   win=$(e2e_wait_main_window) || exit 1
#                                 # the same, once framed, placed and focused
#   e2e_click "$win" X Y          # left click at client coordinates of a window
#   e2e_middle_click "$win" X Y   # middle click there (the X way to paste the primary
#                                 # selection)
#   e2e_key KEY...                # keys through XTEST to the focused window
#   e2e_box_text "$win" X Y       # the text of the edit box there
#   e2e_screenshot FILE; e2e_pixel FILE X Y
#
# The controls' places in the main window are in controls.sh.

e2e_start_bare_x() {
  local fd_file="$E2E_TMP/displayfd"
  : >"$fd_file"
  # Xvfb picks a free display number itself and writes it to the descriptor.
  Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1024x768}x24" -nolisten tcp -noreset 3>"$fd_file" \
    >"$E2E_TMP/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_until 30 grep -q '^[0-9][0-9]*$' "$fd_file" || e2e_fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$fd_file")"
}

e2e_start_x() {
  e2e_start_bare_x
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

# "X Y WIDTH HEIGHT" of a window's frame, from the extents that the window manager announces.
e2e_outer() {
  local l r t b x y w h
  IFS=', ' read -r l r t b <<<"$(e2e_prop "$1" _NET_FRAME_EXTENTS)"
  [[ -n "$b" ]] || return 1
  read -r x y w h <<<"$(e2e_geometry "$1")"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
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

# "R,G,B" of the pixel at X Y of a picture. Read as binary PPM, which is always red, green
# and blue: ImageMagick 7 (Debian 13) keeps a picture of black and white alone as grey, and
# its text output then has one value a pixel.
e2e_pixel() {
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 ppm:- | tail -c 3 | od -An -tu1 |
    awk 'NF == 3 {print $1 "," $2 "," $3}'
}

# A middle click, the X way to paste the primary selection. The pointer goes away and back
# first: --sync waits for a move, and it may stand on the spot already.
e2e_middle_click() {
  xdotool mousemove --sync --window "$1" 1 1 mousemove --sync --window "$1" "$2" "$3" click 2 \
    mousemove --sync --window "$1" 1 1
}

# The text of the edit box at client coordinates X Y of a window, through the box's own
# select-all and copy.
e2e_box_text() {
  printf '' | xclip -selection clipboard
  e2e_click "$1" "$2" "$3"
  e2e_key ctrl+a ctrl+c
  xclip -o -selection clipboard 2>/dev/null
}

