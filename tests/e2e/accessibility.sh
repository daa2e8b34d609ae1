#!/bin/bash
# SPDX-License-Identifier: MIT
# The window as a screen reader gets it: the real program on a private X server inside a
# session bus of its own, with the AT-SPI bus started and switched on the way a
# screen reader does it, read and driven through AT-SPI (pyatspi). Under German formats the
# symbol and the verdict can be read; pressing "point" and then "Read" through their
# actions announces and shows the point's verdict; the entry box is named, still filters
# typed keys, and its text can be read.
source "$(dirname "$0")/lib.sh"

if [[ "${1:-}" != --in-session ]]; then
  e2e_init
  e2e_start_x
  e2e_run_in_session_bus bash "$0" --in-session
  exit
fi

e2e_init_in_session
e2e_start_a11y_bus
e2e_start_program LC_ALL=de_DE.UTF-8
win=$(e2e_wait_main_window) || exit 1

# A screen reader sees an object of role $1 (pyatspi's constant: push_button, label) named
# $2 with the states that follow.
sees() {
  e2e_a11y has "$@" || e2e_fail "no $1 named '$2' ${*:3}; the tree:$(printf '\n'; e2e_a11y dump)"
}

# The first activation has shown the comma and its verdict.
e2e_wait_until 30 e2e_a11y has label "," || e2e_fail "the symbol ',' cannot be read"
sees label "NOT run GORVA."
sees push_button comma pressed checked
sees push_button point '!pressed' '!checked'
sees push_button User '!pressed' '!checked'
sees panel "-2- Select your own setting "
sees text "User Value"

# "point": the group changes at once (and says so), the verdict only at the next "Read".
e2e_a11y press point "object:state-changed:checked=point" "object:state-changed:checked=comma" ||
  e2e_fail "pressing 'point' through its action"
sees push_button point pressed checked
sees push_button comma '!pressed' '!checked'
sees label "NOT run GORVA."
e2e_a11y press Read "object:property-change:accessible-name=." \
  "object:property-change:accessible-name=run GORVA." ||
  e2e_fail "pressing 'Read' through its action"
e2e_wait_until 15 e2e_a11y has label "run GORVA." || e2e_fail "'run GORVA.' cannot be read after Read"
sees label "."
sees push_button point pressed checked

# Typed keys still pass the entry box's filter: with the point in force the comma is
# refused.
e2e_click_accessible text "Enter a Number"
e2e_key 1 comma 5 period 2
read_entry() { [[ "$(e2e_a11y text "Enter a Number")" == "$1" ]]; }
e2e_wait_until 15 read_entry "15.2" || e2e_fail "the entry box reads '$(e2e_a11y text "Enter a Number")'"

e2e_a11y press Exit || e2e_fail "pressing 'Exit' through its action"
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent
