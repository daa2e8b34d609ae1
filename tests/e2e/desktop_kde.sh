#!/bin/bash
# SPDX-License-Identifier: MIT
# KDE Plasma's formats setting followed live: the [Formats] group of plasma-localerc written
# with KDE's own config writer (which replaces the file by rename, as System Settings >
# Region & Language does): kwriteconfig6 of Plasma 6 where it is installed, else Plasma 5's
# kwriteconfig5. LC_NUMERIC wins over LANG; once it is deleted, LANG counts again;
# without the file the environment's locale is in force. The program prints nothing.
source "$(dirname "$0")/lib.sh"
e2e_init_session_bus "$@"
kwriteconfig=$(command -v kwriteconfig6 || command -v kwriteconfig5) ||
  e2e_fail "kwriteconfig6 and kwriteconfig5 are missing (package libkf6config-bin or libkf5config-bin)"
formats() { "$kwriteconfig" --file plasma-localerc --group Formats "$@" || e2e_fail "$kwriteconfig $*"; }

e2e_start_x
e2e_start_program LANG=en_US.UTF-8 XDG_CURRENT_DESKTOP=KDE
win=$(e2e_wait_main_window) || exit 1
e2e_wait_symbol "$win" "." "at start (the environment's locale)"

formats --key LANG de_DE.UTF-8
[[ -f "$XDG_CONFIG_HOME/plasma-localerc" ]] || e2e_fail "$kwriteconfig wrote no $XDG_CONFIG_HOME/plasma-localerc"
e2e_wait_symbol "$win" "," "[Formats] LANG=de_DE.UTF-8"
formats --key LC_NUMERIC en_US.UTF-8
e2e_wait_symbol "$win" "." "[Formats] LC_NUMERIC=en_US.UTF-8 beside LANG=de_DE.UTF-8"
formats --key LC_NUMERIC --delete
e2e_wait_symbol "$win" "," "LC_NUMERIC deleted, LANG=de_DE.UTF-8"
rm "$XDG_CONFIG_HOME/plasma-localerc"
e2e_wait_symbol "$win" "." "plasma-localerc removed (the environment's en_US.UTF-8)"

e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent
