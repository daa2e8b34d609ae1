#!/bin/bash
# SPDX-License-Identifier: MIT
# A change of GNOME's formats setting while an error box is open takes effect in the box's
# own event loop. Proof that the refresh runs while the box is still open: with the region
# empty the refresh goes on to locale.conf, and a FIFO in its place lets a writer that waits
# for it through as soon as the refresh opens it (without blocking; a FIFO is then passed
# over, and the environment's locale is in force).
source "$(dirname "$0")/lib.sh"
e2e_init_session_bus "$@"
region() { gsettings set org.gnome.system.locale region "$1" || e2e_fail "gsettings could not set '$1'"; }

fifo="$XDG_CONFIG_HOME/locale.conf"
mkfifo "$fifo"
e2e_start_x
e2e_start_program LANG=en_US.UTF-8 XDG_CURRENT_DESKTOP=GNOME
win=$(e2e_wait_main_window) || exit 1
region 'de_DE.UTF-8'
e2e_wait_symbol "$win" "," "region de_DE.UTF-8"

# ADD on a read-back box holding no number: "'x' is not a valid floating point value."
e2e_click_control "$win" "First number read from file"
xdotool type --delay 50 'x'
e2e_click_control "$win" ADD
box=$(e2e_wait_window '^Tarvik Demo Program$') || exit 1

opened="$E2E_TMP/fifo-opened"
(exec 3>"$fifo" && : >"$opened") &
E2E_PIDS+=($!)
region ''
e2e_wait_until 30 test -e "$opened" || e2e_fail "no refresh read locale.conf while the error box was open"
[[ -n "$(e2e_find_window '^Tarvik Demo Program$')" ]] || e2e_fail "the error box closed before the refresh"

e2e_wait_ready "$box"
e2e_key Return
e2e_wait_until 15 e2e_window_gone '^Tarvik Demo Program$' || e2e_fail "the error box stayed open"
e2e_wait_symbol "$win" "." "after the box: region empty, the environment's en_US.UTF-8" 5

e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent
