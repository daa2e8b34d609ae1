#!/bin/bash
# SPDX-License-Identifier: MIT
# The beep of a refused key natively on Wayland, under a real compositor (sway, headless)
# that offers no bell of its own, heard by a real sound server (PulseAudio, see
# lib/sound.sh):
#
#   wayland_bell.sh sound         the sound theme's bell plays once for each refused key.
#                                 libcanberra is not loaded before the first beep,
#                                 and a sound server that stops answering does not hold the
#                                 window: the keys after the refused ones still go in, and
#                                 the beeps sound once the server answers again.
#   wayland_bell.sh no_library    libcanberra cannot be loaded (an empty file in its place,
#                                 in a mount namespace of the test's own; root only): the
#                                 beep is silent, and the program works on and says nothing.
source "$(dirname "$0")/lib.sh"
source "$E2E_DIR/lib/sound.sh"

mode=${1:-}
[[ "$mode" == sound || "$mode" == no_library ]] || e2e_fail "usage: wayland_bell.sh sound|no_library"
if [[ "$mode" == no_library && -z "${E2E_NO_CANBERRA:-}" ]]; then
  [[ "$(id -u)" -eq 0 ]] || { echo "SKIP: hiding libcanberra takes root" >&2; exit "$E2E_SKIP"; }
  command -v unshare >/dev/null || e2e_fail "unshare is missing (package util-linux)"
  library=$(/sbin/ldconfig -p | awk '$1 == "libcanberra.so.0" { print $NF; exit }')
  [[ -n "$library" ]] || e2e_fail "libcanberra.so.0 is not installed (package libcanberra0)"
  E2E_NO_CANBERRA=1 exec unshare --mount --propagation private sh -c \
    'mount --bind /dev/null "$0" && exec bash "$1" no_library' "$library" "$0"
fi

e2e_init_session_bus "$@"
e2e_start_sound_server
e2e_start_sway
e2e_start_a11y_bus
e2e_start_program LC_ALL=C.UTF-8

mapped() {
  IFS=$'\t' read -r shell _ _ title focused <<<"$(e2e_sway_window "$E2E_PID")" &&
    [[ "$shell" == xdg_shell && "$title" == "Tarvik Demo" && "$focused" == True ]]
}
e2e_wait_until 60 mapped ||
  e2e_fail "no focused native window 'Tarvik Demo' of the program; sway's view: '$(e2e_sway_window "$E2E_PID")'"

entry="Enter a Number"
reads() { [[ "$(e2e_a11y text "$entry" text)" == "$1" ]]; }
focused() { e2e_a11y has text "$entry" focused; }
e2e_wait_until 30 e2e_a11y has text "$entry" || e2e_fail "the entry is not in the accessibility tree"
e2e_a11y focus text "$entry" || e2e_fail "cannot give the entry the focus"
e2e_wait_until 15 focused || e2e_fail "the entry did not get the focus"

canberra_loaded() { grep -q 'libcanberra\.so' "/proc/$E2E_PID/maps"; }
canberra_loaded && e2e_fail "libcanberra is loaded before any beep"

# Letters are refused (the point is the symbol in force in the C locale). wtype waits
# first, so that the program has the new virtual keyboard's key map.
if [[ "$mode" == no_library ]]; then
  e2e_wtype -s 500 -d 20 '1xy2'
  e2e_wait_until 15 reads "12" || e2e_fail "the entry reads '$(e2e_a11y text "$entry" text)', expected '12'"
  canberra_loaded && e2e_fail "libcanberra is loaded, though an empty file is in its place"
else
  e2e_wtype -s 500 -d 20 '1x'
  e2e_wait_until 15 reads "1" || e2e_fail "the entry reads '$(e2e_a11y text "$entry" text)', expected '1'"
  sounds() { (($(e2e_sound_count) == $1)); }
  e2e_wait_until 15 sounds 1 || e2e_fail "$(e2e_sound_count) sounds after one refused key, expected 1"
  canberra_loaded || e2e_fail "a beep sounded, but libcanberra is not loaded"

  # The server stops answering while the bell plays: two refused keys (the first beep waits
  # for the server, the second comes behind it) and a digit after them; the digit goes in.
  kill -STOP "$E2E_SOUND_PID"
  e2e_wtype -s 500 -d 20 'yz2'
  e2e_wait_until 15 reads "12" ||
    e2e_fail "with the sound server stopped the entry reads '$(e2e_a11y text "$entry" text)', expected '12'"
  kill -CONT "$E2E_SOUND_PID"
  e2e_wait_until 15 sounds 3 || e2e_fail "$(e2e_sound_count) sounds after three refused keys, expected 3"
fi

e2e_a11y press Exit || e2e_fail "pressing 'Exit' through its action"
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
want=3
[[ "$mode" == no_library ]] && want=0
e2e_expect_eq "$(e2e_sound_count)" "$want" "sounds in all"
e2e_expect_silent
