#!/bin/bash
# SPDX-License-Identifier: MIT
# "Exit" and Alt+F4 (the window manager's close) end the program with code 0 and no output.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_x

e2e_start_program LC_ALL=C.UTF-8
win=$(e2e_wait_main_window) || exit 1
e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code after Exit"
e2e_expect_silent
e2e_expect_eq "$(e2e_find_window '^Tarvik Demo$')" "" "window after Exit"

e2e_start_program LC_ALL=C.UTF-8
win=$(e2e_wait_main_window) || exit 1
# On a loaded machine openbox now and then drops the first Alt+F4 after a window was
# mapped (seen although the window was framed, active and focused); the window manager's
# part is not under test, so the keys go again while the program runs on.
ended_after_alt_f4() {
  e2e_key alt+F4
  e2e_wait_until 5 e2e_program_ended
}
e2e_wait_until 30 ended_after_alt_f4 || e2e_fail "Alt+F4 did not end the program"
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code after Alt+F4"
e2e_expect_silent
