#!/bin/bash
# SPDX-License-Identifier: MIT
# Save, an edit of the file as an editor makes it, Read Back and ADD on a real X server
# under a German locale; the boxes are read through the clipboard, and a text that is no
# number shows the error box.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_x
e2e_start_program LC_ALL=de_DE.UTF-8
win=$(e2e_wait_main_window) || exit 1

e2e_control_at edit1 "Enter a Number"
e2e_control_at convert "Convert to . String"
e2e_control_at save Save
e2e_control_at readback "Read Back"
e2e_control_at edit2 "First number read from file"
e2e_control_at edit3 "Second number read from file"
e2e_control_at edit4 Sum
e2e_control_at add ADD
file="$E2E_WORK/PointCommaTest.TXT"

e2e_click "$win" "${edit1[@]}"
xdotool type --delay 60 '1,25'
e2e_click "$win" "${convert[@]}"
e2e_click "$win" "${save[@]}"
e2e_wait_until 15 test -s "$file" || e2e_fail "Save wrote no file"
e2e_expect_eq "$(wc -c <"$file" | tr -d ' ')" 184 "file size for the entry 1.25"

e2e_click "$win" "${readback[@]}"
e2e_expect_eq "$(e2e_box_text "$win" "${edit2[@]}")" "1.25 " "Edit2 after Read Back"
e2e_expect_eq "$(e2e_box_text "$win" "${edit3[@]}")" " 1.25" "Edit3 after Read Back"
e2e_click "$win" "${add[@]}"
e2e_expect_eq "$(e2e_box_text "$win" "${edit4[@]}")" "2,5" "the sum, written with the comma"

# An editor's version of the file: LF line ends and a second data line, which wins.
printf '; comment\n1.5 , 2.25\n; another comment\n0.5 , 0.25\n' >"$file"
e2e_click "$win" "${readback[@]}"
e2e_expect_eq "$(e2e_box_text "$win" "${edit2[@]}")" "0.5 " "Edit2 from the last data line"
e2e_expect_eq "$(e2e_box_text "$win" "${edit3[@]}")" " 0.25" "Edit3 from the last data line"
e2e_click "$win" "${add[@]}"
e2e_expect_eq "$(e2e_box_text "$win" "${edit4[@]}")" "0,75" "the sum of both boxes"

# A text that is no number: the error box, captioned with the application's title.
e2e_click "$win" "${edit2[@]}"
e2e_key ctrl+a
xdotool type --delay 60 'abc'
e2e_click "$win" "${add[@]}"
box=$(e2e_wait_window '^Tarvik Demo Program$') || exit 1
printf '' | xclip -selection clipboard
e2e_activate "$box"
e2e_key ctrl+c
copied=$(xclip -o -selection clipboard 2>/dev/null)
[[ "$copied" == *"'abc' is not a valid floating point value."* ]] ||
  e2e_fail "error box text: '$copied'"
e2e_key Return
e2e_wait_until 15 e2e_window_gone '^Tarvik Demo Program$' || e2e_fail "the error box stayed open"
e2e_expect_eq "$(e2e_box_text "$win" "${edit4[@]}")" "0,75" "Edit4 keeps its text after the error"

e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent
