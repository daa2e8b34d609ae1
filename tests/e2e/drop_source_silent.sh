#!/bin/bash
# SPDX-License-Identifier: MIT
# A drop from another program, over the X drag-and-drop protocol. From a drag source that
# never hands over its text, the window goes on answering, the drop is refused after about a
# second with one beep, the source is told so, and the box keeps what it held. From a source
# that answers, the text is asked for once and goes in where it falls, if typing it would.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_x

e2e_start_bell_watch
bells_at_least() { (($(bell_count) >= $1)); }

e2e_start_program LC_ALL=C.UTF-8
win=$(e2e_wait_main_window) || exit 1
e2e_control_at edit1 "Enter a Number"
e2e_control_at save Save
e2e_control_at edit2 "First number read from file"
file="$E2E_WORK/PointCommaTest.TXT"

# Drags TEXT onto the box at X Y from another program, in the background; its report goes
# to $E2E_TMP/drag.
drag() {
  local x=$1 y=$2 text=$3 mode=${4:-}
  : >"$E2E_TMP/drag"
  "$TARVIK_BUILD_DIR/tests/helpers/tarvik_drag_source" "$win" "$x" "$y" "$text" $mode >"$E2E_TMP/drag" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_until 15 grep -q '^status accepted=1$' "$E2E_TMP/drag" ||
    e2e_fail "the window did not take the drag: $(cat "$E2E_TMP/drag")"
}
finished() { grep -q "^finished accepted=$1\$" "$E2E_TMP/drag"; }
requests() { grep -c '^request ' "$E2E_TMP/drag"; }
empty_entry() {
  e2e_click "$win" "${edit1[@]}"
  e2e_key End shift+Home BackSpace
}
expect_one_bell_more() {
  local want=$(($1 + 1))
  e2e_wait_until 10 bells_at_least "$want" || e2e_fail "$2: no beep"
  sleep 1.5
  e2e_expect_eq "$(bell_count)" "$want" "bells after $2"
}

# A source that never answers, dropping onto a read-back box: the window takes keys and
# clicks again within about a second (Save writes what was typed meanwhile), and the source
# hears that the drop failed.
before=$(bell_count)
start=$SECONDS
drag "${edit2[@]}" 7.25 silent
rm -f "$file"
empty_entry
xdotool type --delay 30 1.5
e2e_click "$win" "${save[@]}"
e2e_wait_until 3 test -s "$file" || e2e_fail "Save wrote nothing within 3s of a drop from a silent source"
e2e_expect_eq "$(tail -n 1 "$file")" $'1.5 , 1.5\r' "the data line saved just after the drop"
e2e_wait_until 3 finished 0 || e2e_fail "the silent source was not told that the drop failed: $(cat "$E2E_TMP/drag")"
((SECONDS - start <= 8)) || e2e_fail "the drop from a silent source took $((SECONDS - start))s"
e2e_expect_eq "$(requests)" 1 "requests for the text of the silent source"
expect_one_bell_more "$before" "a drop from a silent source"
e2e_expect_eq "$(e2e_box_text "$win" "${edit2[@]}")" "0.0" "the read-back box after the refused drop"

# A source that answers, dropping a number onto the emptied entry: asked once, in it goes.
empty_entry
drag "${edit1[@]}" 7.5
e2e_wait_until 5 finished 1 || e2e_fail "the drop of 7.5 was not taken: $(cat "$E2E_TMP/drag")"
e2e_expect_eq "$(requests)" 1 "requests for the text of 7.5"
rm -f "$file"
e2e_click "$win" "${save[@]}"
e2e_wait_until 5 test -s "$file" || e2e_fail "Save wrote nothing after the drop of 7.5"
e2e_expect_eq "$(tail -n 1 "$file")" $'7.5 , 7.5\r' "the data line after the drop of 7.5"

# What typing would refuse, dropped onto the entry: refused whole, with the entry's one
# beep, and the source told so.
before=$(bell_count)
drag "${edit1[@]}" 2x
e2e_wait_until 5 finished 0 || e2e_fail "the drop of 2x was not refused: $(cat "$E2E_TMP/drag")"
expect_one_bell_more "$before" "a drop that typing would refuse"
rm -f "$file"
e2e_click "$win" "${save[@]}"
e2e_wait_until 5 test -s "$file" || e2e_fail "Save wrote nothing after the refused drop"
e2e_expect_eq "$(tail -n 1 "$file")" $'7.5 , 7.5\r' "the data line after the refused drop of 2x"

e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent
