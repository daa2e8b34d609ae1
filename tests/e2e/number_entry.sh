#!/bin/bash
# SPDX-License-Identifier: MIT
# Typing into the number entry on a real X server under a German locale: the key filter
# lets in one comma, digits and minus signs only, and "Convert to . String" rewrites the
# entry in point form. The result is read from the data file that "Save" writes.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_x
e2e_start_program LC_ALL=de_DE.UTF-8
win=$(e2e_wait_main_window) || exit 1

# The middles of the controls, in client coordinates.
e2e_control_at edit1 "Enter a Number"
e2e_control_at convert "Convert to . String"
e2e_control_at save Save

e2e_click "$win" "${edit1[@]}"
# The second comma and the letter are refused; everything else gets in.
xdotool type --delay 60 '1,2,3a-'
e2e_click "$win" "${convert[@]}"
e2e_click "$win" "${save[@]}"

file="$E2E_WORK/PointCommaTest.TXT"
e2e_wait_until 15 test -s "$file" || e2e_fail "Save wrote no file"
data_line=$(tail -n 1 "$file")
e2e_expect_eq "$data_line" $'1.23- , 1.23-\r' "data line after typing 1,2,3a- and converting"

# Ctrl+V types the control code 22, which the filter refuses: nothing is pasted.
printf 'pasted' | xclip -selection clipboard
e2e_click "$win" "${edit1[@]}"
e2e_key ctrl+v
e2e_click "$win" "${save[@]}"
e2e_wait_until 15 grep -q $'^1.23- , 1.23-\r$' "$file" || e2e_fail "Ctrl+V pasted: $(tail -n 1 "$file")"

e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent
