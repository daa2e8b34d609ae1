#!/bin/bash
# SPDX-License-Identifier: MIT
# What can enter the boxes on a real X server, whatever the user or a file throws at them:
# Ctrl+Backspace types a control code that the entry's filter refuses with one beep, and so
# is a middle-clicked text that typing could not make; a pasted text with line breaks or a
# data line too long for a box cannot change the data file's lines nor freeze the window;
# the longest entry is saved and read back whole.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_x

e2e_start_bell_watch

e2e_start_program LC_ALL=C.UTF-8
win=$(e2e_wait_main_window) || exit 1

e2e_control_at edit1 "Enter a Number"
e2e_control_at save Save
e2e_control_at readback "Read Back"
e2e_control_at edit2 "First number read from file"
e2e_control_at edit3 "Second number read from file"
e2e_control_at edit5 "User Value"
file="$E2E_WORK/PointCommaTest.TXT"

# The data line that Save writes for the entry box as it stands. The click waits behind
# what the window still has to do: a long paste into the entry weighs every character
# through the key filter, which takes a while under the sanitizers.
saved_line() {
  rm -f "$file"
  e2e_click "$win" "${save[@]}"
  e2e_wait_until 120 test -s "$file" || e2e_fail "Save wrote no file"
  tail -n 1 "$file"
}

# Ctrl+Backspace: refused, one beep, the entry unchanged (no word deleted).
e2e_click "$win" "${edit1[@]}"
xdotool type --delay 60 '12'
e2e_wait_until 5 test "$(bell_count)" -eq 0 || e2e_fail "a bell before Ctrl+Backspace"
e2e_key ctrl+BackSpace
e2e_wait_until 15 test "$(bell_count)" -eq 1 || e2e_fail "$(bell_count) bells after Ctrl+Backspace"
e2e_expect_eq "$(saved_line)" $'12 , 12\r' "the entry after Ctrl+Backspace"
e2e_expect_eq "$(bell_count)" 1 "bells after Ctrl+Backspace and Save"

# A spreadsheet cell on the primary selection, middle-clicked into the emptied entry: the
# line end stays out, and so do the lines after it.
e2e_click "$win" "${edit1[@]}"
e2e_key End BackSpace BackSpace
printf '12.5\r\n; x\r\n9 , 8\n' | xclip -selection primary
e2e_middle_click "$win" "${edit1[@]}"
e2e_expect_eq "$(saved_line)" $'12.5 , 12.5\r' "the data line after a middle-click paste"
e2e_expect_eq "$(wc -l <"$file" | tr -d ' ')" 6 "lines in the file"

# A data line of two numbers, middle-clicked into the entry: typed, its comma would be
# refused, so the whole text is, with one beep, and the entry keeps what it held. (Saved,
# it would have made a data line that reads back as a comment.)
printf '1,5;2,5' | xclip -selection primary
e2e_middle_click "$win" "${edit1[@]}"
e2e_wait_until 15 test "$(bell_count)" -eq 2 || e2e_fail "$(bell_count) bells after the middle click"
e2e_expect_eq "$(saved_line)" $'12.5 , 12.5\r' "the data line after a refused middle click"
e2e_expect_eq "$(bell_count)" 2 "bells after the refused middle click and Save"

# The same into the other boxes: each holds the first line only.
for box in edit5 edit2 edit3; do
  declare -n at=$box
  e2e_click "$win" "${at[@]}"
  e2e_key ctrl+a BackSpace
  printf '1.5\r\n; x' | xclip -selection primary
  e2e_middle_click "$win" "${at[@]}"
  e2e_expect_eq "$(e2e_box_text "$win" "${at[@]}")" "1.5" "$box after a middle-click paste"
done

# A data line whose first field is one character longer than a box can hold: the error
# box, and neither box changes. The last data line is 64 KiB long.
bound=32767
{ printf '; a comment\r\n'; head -c $((bound + 1)) /dev/zero | tr '\0' '7'; printf ' , 2\r\n'; } >"$file"
e2e_click "$win" "${readback[@]}"
box=$(e2e_wait_window '^Tarvik Demo Program$') || exit 1
e2e_activate "$box"
printf '' | xclip -selection clipboard
e2e_key ctrl+c
copied=$(xclip -o -selection clipboard 2>/dev/null)
[[ "$copied" == *$'\nLine too long.\n'* ]] || e2e_fail "error box text: '$copied'"
e2e_key Return
e2e_wait_until 15 e2e_window_gone '^Tarvik Demo Program$' || e2e_fail "the error box stayed open"
e2e_expect_eq "$(e2e_box_text "$win" "${edit2[@]}")" "1.5" "Edit2 after a line too long"
e2e_expect_eq "$(e2e_box_text "$win" "${edit3[@]}")" "1.5" "Edit3 after a line too long"

# A field of exactly the bound goes in whole and costs little: the growth of the program's
# peak memory over this step alone (the error box before it loads what a first message box
# needs, such as the default font).
{ head -c $bound /dev/zero | tr '\0' '7'; printf ',2\r\n'; } >"$file"
peak_kib() { awk '/^VmHWM:/ {print $2}' "/proc/$E2E_PID/status"; }
before=$(peak_kib)
e2e_click "$win" "${readback[@]}"
got=$(e2e_box_text "$win" "${edit2[@]}")
e2e_expect_eq "${#got}" $bound "length of Edit2 after a field of the bound's length"
e2e_expect_eq "$(e2e_box_text "$win" "${edit3[@]}")" "2" "Edit3 beside a field of the bound's length"
growth=$(($(peak_kib) - before))
((growth < 65536)) || e2e_fail "peak memory grew by $growth KiB"

# The longest entry reads back whole: the entry box stops one short of the bound, since each
# field of the data line is the entry with a blank beside it. A longer paste is cut there.
e2e_click "$win" "${edit1[@]}"
e2e_key End shift+Home BackSpace
head -c $((bound + 100)) /dev/zero | tr '\0' '8' | xclip -selection primary
e2e_middle_click "$win" "${edit1[@]}"
digits=$(head -c $((bound - 1)) /dev/zero | tr '\0' '8')
line=$(saved_line)
[[ "$line" == "$digits , $digits"$'\r' ]] || e2e_fail "the data line of the longest entry: ${#line} bytes"
e2e_click "$win" "${readback[@]}"
got=$(e2e_box_text "$win" "${edit2[@]}")
[[ "$got" == "$digits " ]] || e2e_fail "Edit2 after reading back the longest entry: ${#got} characters"
got=$(e2e_box_text "$win" "${edit3[@]}")
[[ "$got" == " $digits" ]] || e2e_fail "Edit3 after reading back the longest entry: ${#got} characters"

e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent
