#!/bin/bash
# SPDX-License-Identifier: MIT
# A paste or a drop whose source answers with something that is no text: a list of atoms
# (type ATOM, format 32), whose bytes would read "7" if they were taken for one. Nothing of
# it goes in, with one beep, and the box keeps what it held; the drag source is told that
# the drop failed.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_x

e2e_start_bell_watch
bells_at_least() { (($(bell_count) >= $1)); }
expect_one_bell_more() {
  local want=$(($1 + 1))
  e2e_wait_until 10 bells_at_least "$want" || e2e_fail "$2: no beep"
  sleep 1.5
  e2e_expect_eq "$(bell_count)" "$want" "bells after $2"
}

e2e_start_program LC_ALL=C.UTF-8
win=$(e2e_wait_main_window) || exit 1
e2e_control_at edit2 "First number read from file"
e2e_control_at edit3 "Second number read from file"

# Ctrl+V into a read-back box, from an owner of the clipboard that answers with atoms.
"$TARVIK_BUILD_DIR/tests/helpers/tarvik_selection_owner" CLIPBOARD atom >"$E2E_TMP/owner" 2>&1 &
E2E_PIDS+=($!)
e2e_wait_until 15 grep -q '^owner$' "$E2E_TMP/owner" || e2e_fail "the owner did not take the clipboard: $(cat "$E2E_TMP/owner")"
before=$(bell_count)
e2e_click "$win" "${edit2[@]}"
e2e_key ctrl+a ctrl+v
e2e_wait_until 5 grep -q '^request target=UTF8_STRING$' "$E2E_TMP/owner" ||
  e2e_fail "the owner was not asked for the text: $(cat "$E2E_TMP/owner")"
expect_one_bell_more "$before" "a paste of atoms"
e2e_expect_eq "$(e2e_box_text "$win" "${edit2[@]}")" "0.0" "the read-back box after a paste of atoms"

# A drop of atoms onto the other read-back box.
before=$(bell_count)
"$TARVIK_BUILD_DIR/tests/helpers/tarvik_drag_source" "$win" "${edit3[@]}" 7.5 atom >"$E2E_TMP/drag" 2>&1 &
E2E_PIDS+=($!)
e2e_wait_until 15 grep -q '^finished ' "$E2E_TMP/drag" || e2e_fail "the drop did not end: $(cat "$E2E_TMP/drag")"
e2e_expect_eq "$(grep '^finished ' "$E2E_TMP/drag")" "finished accepted=0" "what the drag source heard"
e2e_expect_eq "$(grep -c '^request ' "$E2E_TMP/drag")" 1 "requests for the text of the drop"
expect_one_bell_more "$before" "a drop of atoms"
e2e_expect_eq "$(e2e_box_text "$win" "${edit3[@]}")" "0.0" "the read-back box after a drop of atoms"

e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent
