#!/bin/bash
# SPDX-License-Identifier: MIT
# An error escaping a handler on a real X server: ADD on a text that is no number shows the
# error box captioned with the application's title; Ctrl+C in it puts caption, text and
# button on the clipboard in the Windows layout; after OK the program goes on.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_x
e2e_start_program LC_ALL=C.UTF-8
win=$(e2e_wait_main_window) || exit 1

# The first read-back box (Edit2), then ADD.
e2e_click_control "$win" "First number read from file"
e2e_key ctrl+a
xdotool type --delay 50 'x<b>'
e2e_click_control "$win" ADD
box=$(e2e_wait_window '^Tarvik Demo Program$') || exit 1
[[ "$box" != "$win" ]] || e2e_fail "the error box is the main window"

e2e_wait_ready "$box"
e2e_key ctrl+c
expected=$'---------------------------\nTarvik Demo Program\n---------------------------\n'"'x<b>' is not a valid floating point value."$'\n---------------------------\nOK\n---------------------------'
clipboard_holds() { [[ "$(xclip -o -selection clipboard 2>/dev/null)" == "$expected" ]]; }
e2e_wait_until 15 clipboard_holds ||
  e2e_fail "clipboard holds '$(xclip -o -selection clipboard 2>/dev/null)'"

# OK closes the box; the main window takes clicks again.
e2e_key Return
e2e_wait_until 15 e2e_window_gone '^Tarvik Demo Program$' || e2e_fail "the error box stayed open"
e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code after the error"
e2e_expect_silent
