#!/bin/bash
# SPDX-License-Identifier: MIT
# GNOME's formats setting followed live, through the real services: the region key of
# org.gnome.system.locale set with the gsettings client (as Settings > Region > Formats
# does) reaches the running program over its own session bus and dconf, and each new value
# puts its decimal symbol in force. An empty region means "as the language": locale.conf
# then names the locale. The program prints nothing.
source "$(dirname "$0")/lib.sh"
e2e_init_session_bus "$@"
command -v gsettings >/dev/null || e2e_fail "gsettings is missing (package libglib2.0-bin)"
region() { gsettings set org.gnome.system.locale region "$1" || e2e_fail "gsettings could not set '$1'"; }

printf 'LC_NUMERIC=de_DE.UTF-8\n' >"$XDG_CONFIG_HOME/locale.conf"
e2e_start_x
e2e_start_program LANG=en_US.UTF-8 XDG_CURRENT_DESKTOP=ubuntu:GNOME
win=$(e2e_wait_main_window) || exit 1
e2e_wait_symbol "$win" "." "at start (the environment's locale)"

region 'de_DE.UTF-8'
e2e_wait_symbol "$win" "," "region de_DE.UTF-8"
region 'en_US.UTF-8'
e2e_wait_symbol "$win" "." "region en_US.UTF-8"
region ''
e2e_wait_symbol "$win" "," "region empty (locale.conf names de_DE.UTF-8)"

e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent
