#!/bin/bash
# SPDX-License-Identifier: MIT
# The window by keyboard alone, on a large scale: the real program on a private X server of
# SCREEN pixels at Xft.dpi DPI (1366x768 at 168, the scale of 1.75, unless given), read
# through AT-SPI as a screen reader does it.
#
#   keyboard.sh [SCREEN DPI]
#
# Each speed button's press action has its key as key binding. Typed wherever the focus is,
# the keys choose the decimal symbol, and "Read" (Enter on the focused button) then shows it;
# in the entry box Alt+comma types nothing. "Info" opens the help window inside the
# screen's work area, and Escape closes it.
#
# With TARVIK_PICTURES_DIR set, the test leaves two pictures of the screen there:
# keyboard-SCREEN-DPI-window.png, the window with the focus on "Info", and
# keyboard-SCREEN-DPI.png, the help window over it.
source "$(dirname "$0")/lib.sh"

screen=${1:-1366x768} dpi=${2:-168}
if [[ "${1:-}" != --in-session && "${3:-}" != --in-session ]]; then
  e2e_skip_unless xrdb x11-xserver-utils
  e2e_init
  E2E_SCREEN=$screen e2e_start_x
  echo "Xft.dpi: $dpi" | xrdb -merge || e2e_fail "xrdb cannot set Xft.dpi on $DISPLAY"
  e2e_run_in_session_bus bash "$0" "$screen" "$dpi" --in-session
  exit
fi

e2e_init_in_session
e2e_start_a11y_bus
e2e_start_program LC_ALL=de_DE.UTF-8
win=$(e2e_wait_main_window) || exit 1

sees() {
  e2e_a11y has "$@" || e2e_fail "no $1 named '$2' ${*:3}; the tree:$(printf '\n'; e2e_a11y dump)"
}
pressed() { e2e_a11y has push_button "$1" pressed checked; }
entry() { e2e_a11y text "$1" text; }

e2e_wait_until 30 e2e_a11y has label "," || e2e_fail "the symbol ',' cannot be read"
sees push_button comma pressed checked

# What a screen reader tells of each speed button: its key.
for pair in "comma Alt+," "point Alt+." "User Alt+U"; do
  read -r name key <<<"$pair"
  e2e_expect_eq "$(e2e_a11y key "$name")" "$key" "key binding of $name"
done

# The focus is on "Read" from the start: Alt+period chooses the point, Enter on "Read" shows it.
e2e_key alt+period
e2e_wait_until 15 pressed point || e2e_fail "Alt+period did not press the point"
e2e_key Return
e2e_wait_until 15 e2e_a11y has label "run GORVA." || e2e_fail "'run GORVA.' cannot be read after Read"
sees label "."

# In the entry box Alt+comma chooses the comma and types nothing; the comma then goes in.
e2e_a11y focus text "Enter a Number" || e2e_fail "cannot focus the entry box"
e2e_key 1 alt+comma comma 5
e2e_wait_until 15 pressed comma || e2e_fail "Alt+comma in the entry box did not press the comma"
typed() { [[ "$(entry "Enter a Number")" == "1,5" ]]; }
e2e_wait_until 15 typed || e2e_fail "the entry box reads '$(entry "Enter a Number")', not 1,5"

# Alt+U in "User Value" takes its first character and adds three blanks.
e2e_a11y focus text "User Value" || e2e_fail "cannot focus User Value"
e2e_key x alt+u
e2e_wait_until 15 pressed User || e2e_fail "Alt+U did not press User"
user_value() { [[ "$(entry "User Value")" == "x   " ]]; }
e2e_wait_until 15 user_value || e2e_fail "User Value reads '$(entry "User Value")', not 'x   '"
e2e_a11y focus push_button Read || e2e_fail "cannot focus Read"
e2e_key Return
e2e_wait_until 15 e2e_a11y has label "x" || e2e_fail "the symbol 'x' cannot be read after Read"
sees label "NOT run GORVA."

# "Info" by keyboard; the help window opens inside the work area, with its frame.
e2e_a11y focus push_button Info || e2e_fail "cannot focus Info"
if [[ -n "${TARVIK_PICTURES_DIR:-}" ]]; then
  focused_info() { e2e_a11y has push_button Info focused; }
  e2e_wait_until 15 focused_info || e2e_fail "Info has not the focus"
  e2e_screenshot "$TARVIK_PICTURES_DIR/keyboard-$screen-$dpi-window.png"
fi
e2e_key Return
help=$(e2e_wait_window '^Tarvik Demo Program Help$') || exit 1
e2e_wait_ready "$help"
read -r wx wy ww wh _ <<<"$(xprop -root _NET_WORKAREA | sed -n 's/^[^=]* = //p' | tr -d ',')"
read -r hx hy hw hh <<<"$(e2e_outer "$help")"
[[ -n "$hh" ]] || e2e_fail "the help window has no frame extents"
((hx >= wx && hy >= wy && hx + hw <= wx + ww && hy + hh <= wy + wh)) ||
  e2e_fail "help window's frame $hx,$hy ${hw}x$hh is not inside the work area $wx,$wy ${ww}x$wh"
if [[ -n "${TARVIK_PICTURES_DIR:-}" ]]; then
  e2e_screenshot "$TARVIK_PICTURES_DIR/keyboard-$screen-$dpi.png"
fi

e2e_key Escape
e2e_wait_until 15 e2e_window_gone '^Tarvik Demo Program Help$' || e2e_fail "Escape did not close the help window"

# Back in the main window, the keys still work; Exit by keyboard ends the program.
e2e_activate "$win"
e2e_key alt+period
e2e_wait_until 15 pressed point || e2e_fail "Alt+period after the help window did not press the point"
e2e_a11y focus push_button Exit || e2e_fail "cannot focus Exit"
e2e_key Return
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent
