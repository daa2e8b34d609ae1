#!/bin/bash
# SPDX-License-Identifier: MIT
# "Info" opens the help window with topic 100 beside the main window, which stays usable:
# "Exit" still ends the program with code 0, and the help window goes with it.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_x
e2e_start_program LC_ALL=C.UTF-8
win=$(e2e_wait_main_window) || exit 1

# "Info" lies at 203,352 (78 by 25) in the client area.
e2e_click_control "$win" Info
help=$(e2e_wait_window '^Tarvik Demo Program Help$') || exit 1
[[ "$help" != "$win" ]] || e2e_fail "help shown in the main window"
# No error box (captioned with the title) came up.
e2e_expect_eq "$(e2e_find_window '^Tarvik Demo Program$')" "" "error box after Info"
# The help window is no dialog of the main window.
e2e_expect_eq "$(e2e_prop "$help" WM_TRANSIENT_FOR)" "" "WM_TRANSIENT_FOR of help"

# The help window may cover the main window: bring the main window up, as a user would.
e2e_activate "$win"
e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code after Exit with help open"
e2e_wait_until 10 e2e_window_gone '^Tarvik Demo Program Help$' || e2e_fail "help window outlived the program"
e2e_expect_silent
