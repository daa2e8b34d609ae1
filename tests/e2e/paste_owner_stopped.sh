#!/bin/bash
# SPDX-License-Identifier: MIT
# A paste from a program that owns the clipboard or the primary selection and does not
# answer (stopped): the window goes on answering at once, the paste is dropped after about
# a second with one beep, and the box keeps what it held. A later paste from an owner that
# answers goes in at once, through every road: Ctrl+V into a read-back box, the middle
# button and Shift+Insert into the filtered entry, the context menu's Paste into another.
source "$(dirname "$0")/lib.sh"
e2e_init
command -v xclip >/dev/null || e2e_fail "xclip is missing"
e2e_start_x

e2e_start_bell_watch
bells_at_least() { (($(bell_count) >= $1)); }

stopped=()
resume_stopped() { ((${#stopped[@]} == 0)) || kill -CONT "${stopped[@]}" 2>/dev/null; }
E2E_CLEANUPS=(resume_stopped "${E2E_CLEANUPS[@]}")
# Makes xclip the owner of a selection with TEXT; with "stopped", stops it once it owns it.
own() {
  local selection=$1 text=$2 state=${3:-}
  printf '%s' "$text" | xclip -quiet -selection "$selection" >/dev/null 2>&1 &
  local pid=$!
  E2E_PIDS+=("$pid")
  # Asked with a time limit: until the new owner has taken the selection, the owner asked
  # may be an earlier one that is stopped, and a plain xclip -o would wait for ever.
  e2e_wait_until 15 eval '[[ "$(timeout 2 xclip -o -selection "$selection" 2>/dev/null)" == "$text" ]]' ||
    e2e_fail "xclip did not take the $selection selection"
  if [[ "$state" == stopped ]]; then
    kill -STOP "$pid"
    stopped+=("$pid")
  fi
}

e2e_start_program LC_ALL=C.UTF-8
win=$(e2e_wait_main_window) || exit 1
e2e_control_at edit1 "Enter a Number"
e2e_control_at save Save
e2e_control_at edit2 "First number read from file"
e2e_control_at edit3 "Second number read from file"
file="$E2E_WORK/PointCommaTest.TXT"

# Types TEXT into the emptied entry and saves: the data line must be there within SECONDS,
# which only a window that answers can do.
save_entry_within() {
  local text=$1 seconds=$2 what=$3
  rm -f "$file"
  e2e_click "$win" "${edit1[@]}"
  e2e_key End shift+Home BackSpace
  [[ -z "$text" ]] || xdotool type --delay 30 "$text"
  e2e_click "$win" "${save[@]}"
  e2e_wait_until "$seconds" test -s "$file" || e2e_fail "$what: Save wrote nothing within ${seconds}s"
}
expect_one_bell_more() {
  local want=$(($1 + 1))
  e2e_wait_until 10 bells_at_least "$want" || e2e_fail "$2: no beep"
  sleep 1.5
  e2e_expect_eq "$(bell_count)" "$want" "bells after $2"
}

# Ctrl+V into a read-back box, from a stopped clipboard owner.
own clipboard '7.25' stopped
before=$(bell_count)
e2e_click "$win" "${edit2[@]}"
e2e_key ctrl+a ctrl+v
save_entry_within 1.5 3 "just after Ctrl+V from a stopped owner"
e2e_expect_eq "$(tail -n 1 "$file")" $'1.5 , 1.5\r' "the data line saved while the paste waited"
expect_one_bell_more "$before" "Ctrl+V from a stopped owner"

# The context menu's Paste into the other read-back box: the menu opens at once (it does not
# ask the owner for its text first), and its Paste is dropped like the key's.
before=$(bell_count)
program_windows() { xdotool search --onlyvisible --pid "$E2E_PID" 2>/dev/null | wc -l; }
windows_before=$(program_windows)
xdotool mousemove --sync --window "$win" "${edit3[@]}" click 3
e2e_wait_until 5 eval '(($(program_windows) > windows_before))' || e2e_fail "the context menu did not open"
e2e_key p
save_entry_within 3.5 3 "just after the context menu's Paste from a stopped owner"
expect_one_bell_more "$before" "the context menu's Paste from a stopped owner"

# The middle button into the entry, from a stopped owner of the primary selection.
# (Emptied first: selecting in a box makes the program the selection's owner.)
e2e_click "$win" "${edit1[@]}"
e2e_key End shift+Home BackSpace
own primary '42' stopped
before=$(bell_count)
e2e_middle_click "$win" "${edit1[@]}"
save_entry_within 2.5 3 "just after a middle click on a stopped owner"
expect_one_bell_more "$before" "a middle click on a stopped owner"

# Shift+Insert into the entry from an owner that answers: in at once, though the stopped
# owners are still there.
own clipboard '-3.5'
rm -f "$file"
e2e_click "$win" "${edit1[@]}"
e2e_key End shift+Home BackSpace shift+Insert
e2e_click "$win" "${save[@]}"
e2e_wait_until 3 test -s "$file" || e2e_fail "Save wrote nothing within 3s after Shift+Insert"
e2e_expect_eq "$(tail -n 1 "$file")" $'-3.5 , -3.5\r' "the data line after Shift+Insert from an owner that answers"

# The read-back box kept what it held: its own copy shows it.
e2e_expect_eq "$(e2e_box_text "$win" "${edit2[@]}")" "0.0" "the read-back box after the dropped paste"

e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent
