#!/bin/bash
# SPDX-License-Identifier: MIT
# The program in a Wayland session, under a real compositor (sway, headless), either way a
# desktop may start it:
#
#   wayland.sh xwayland   DISPLAY set, as in GNOME's and KDE's Wayland sessions, and X11
#                         asked for (QT_QPA_PLATFORM=xcb): the program is an X11 client of
#                         the compositor's Xwayland
#   wayland.sh native     no DISPLAY: the program is a Wayland client of its own
#
# The window maps under its title, with the desktop entry's id as its app id natively and
# WM_CLASS "TarvikProject" through Xwayland. Keys from the compositor's keyboard reach the
# filtered entry, which admits digits and the point and refuses the rest; Save writes the
# entry to the data file. Through Xwayland, a Wayland clipboard text with a line break
# pastes cut at the break. Natively, a paste from a clipboard owner that is stopped does
# not hold the window, and nothing of it goes in; a clipboard text of 500 MB pastes the
# box's 32767 characters within about a second, and the program's memory grows by little
# more than that. The headless seat has no pointer: focus and presses go through the
# accessibility interface, as without a mouse.
source "$(dirname "$0")/lib.sh"

mode=${1:-}
[[ "$mode" == xwayland || "$mode" == native ]] || e2e_fail "usage: wayland.sh xwayland|native"
e2e_init_session_bus "$@"

e2e_start_sway
[[ "$mode" == xwayland ]] && e2e_start_xwayland
e2e_start_a11y_bus
if [[ "$mode" == xwayland ]]; then
  # With both displays the program would take Wayland, as in any Wayland session with
  # Xwayland: X11 is asked for.
  e2e_start_program LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
else
  e2e_start_program LC_ALL=C.UTF-8
fi

# The window, as the compositor sees it once it has mapped and focused it.
mapped() {
  IFS=$'\t' read -r shell app_id class title focused <<<"$(e2e_sway_window "$E2E_PID")" &&
    [[ "$title" == "Tarvik Demo" && "$focused" == True ]]
}
e2e_wait_until 60 mapped ||
  e2e_fail "no focused window 'Tarvik Demo' of the program; sway's view: '$(e2e_sway_window "$E2E_PID")'"
if [[ "$mode" == xwayland ]]; then
  e2e_expect_eq "$shell" xwayland "the window's shell"
  e2e_expect_eq "$class" TarvikProject "the window's class"
else
  # Docks match the window to the desktop entry that the build made by this id.
  entries=("$TARVIK_BUILD_DIR"/packaging/*.desktop)
  [[ ${#entries[@]} -eq 1 && -f "${entries[0]}" ]] || e2e_fail "no single desktop entry in the build: ${entries[*]}"
  e2e_expect_eq "$shell" xdg_shell "the window's shell"
  e2e_expect_eq "$app_id" "$(basename "${entries[0]}" .desktop)" "the window's app id"
fi

entry="Enter a Number"
reads() { [[ "$(e2e_a11y text "$entry" text)" == "$1" ]]; }
focused() { e2e_a11y has text "$entry" focused; }
e2e_wait_until 30 e2e_a11y has text "$entry" || e2e_fail "the entry is not in the accessibility tree"
e2e_a11y focus text "$entry" || e2e_fail "cannot give the entry the focus"
e2e_wait_until 15 focused || e2e_fail "the entry did not get the focus"

# Keys: the point is the symbol in force (C locale), so the comma and the letters are
# refused. wtype waits first, so that the program has the new virtual keyboard's key map.
e2e_wtype -s 500 -d 20 '1x,5.2a'
e2e_wait_until 15 reads "15.2" || e2e_fail "the entry reads '$(e2e_a11y text "$entry" text)', expected '15.2'"

if [[ "$mode" == native ]]; then
  # wl-copy owns the clipboard, then stops: Shift+Insert in the entry asks it for the text,
  # and a key typed just after shows in the entry at once, alone. Once the paste has been
  # dropped, the owner goes on, and its text comes too late to go in.
  printf '%s' 77 | wl-copy --foreground >"$E2E_TMP/wl-copy.log" 2>&1 &
  owner=$!
  E2E_PIDS+=("$owner")
  resume_owner() { kill -CONT "$owner" 2>/dev/null; }
  E2E_CLEANUPS=(resume_owner "${E2E_CLEANUPS[@]}")
  owns() { [[ "$(timeout 2 wl-paste --no-newline 2>/dev/null)" == 77 ]]; }
  e2e_wait_until 15 owns || e2e_fail "wl-copy did not take the clipboard"
  kill -STOP "$owner"
  # wtype waits half a second first, as above, so that Shift+Insert is read with its key
  # map; without that wait the keys may pass unrecognised and no paste is asked for at all.
  start=$(date +%s%N)
  e2e_wtype -s 500 -M shift -k Insert -m shift 9
  e2e_wait_until 15 reads "15.29" ||
    e2e_fail "after a paste from a stopped owner the entry reads '$(e2e_a11y text "$entry" text)', expected '15.29'"
  held=$((($(date +%s%N) - start) / 1000000 - 500))
  echo "the key after a paste from a stopped owner came in ${held} ms"
  ((held <= 1800)) || e2e_fail "the paste from a stopped owner held the window ${held} ms"
  sleep 1.5
  resume_owner
  late() { [[ "$(e2e_a11y text "$entry" text)" != "15.29" ]]; }
  ! e2e_wait_until 2 late || e2e_fail "the late text went in: the entry reads '$(e2e_a11y text "$entry" text)'"
fi

file="$E2E_WORK/PointCommaTest.TXT"
want=15.2
[[ "$mode" == native ]] && want=15.29
saved() { [[ "$(tail -n 1 "$file" 2>/dev/null)" == "$want , $want"$'\r' ]]; }
e2e_a11y press Save || e2e_fail "pressing 'Save' through its action"
e2e_wait_until 15 saved || e2e_fail "Save wrote '$(tail -n 1 "$file" 2>/dev/null)', expected '$want , $want'"

if [[ "$mode" == xwayland ]]; then
  # A Wayland client's clipboard reaches the X11 program through Xwayland; the paste stops
  # at the line break, as a single-line box takes it. (The filtered entry refuses Ctrl+V
  # as a typed control code: the paste goes to "User Value".)
  e2e_wl_copy $'34\n56'
  e2e_a11y focus text "User Value" || e2e_fail "cannot give 'User Value' the focus"
  e2e_wait_until 15 e2e_a11y has text "User Value" focused || e2e_fail "'User Value' did not get the focus"
  e2e_wtype -M ctrl a v -m ctrl
  pasted() { [[ "$(e2e_a11y text "User Value" text)" == "34" ]]; }
  e2e_wait_until 15 pasted ||
    e2e_fail "after the paste 'User Value' reads '$(e2e_a11y text "User Value" text)', expected '34'"
fi

if [[ "$mode" == native ]]; then
  # 500 MB of digits on the clipboard, pasted with Shift+Insert after the saved entry: it
  # fills up to its 32766 characters within about a second, and the program reads little
  # more than that. (Without a keyboard of the compositor's between the keys, the focus
  # stays where it is: the entry.)
  head -c 500000000 /dev/zero | tr '\0' 7 | wl-copy --foreground >"$E2E_TMP/wl-copy-big.log" 2>&1 &
  E2E_PIDS+=($!)
  offers_big() { [[ "$(timeout 2 wl-paste --no-newline 2>/dev/null | head -c 3)" == 777 ]]; }
  e2e_wait_until 60 offers_big || e2e_fail "wl-copy did not take the clipboard with the big text"
  peak() { awk '$1 == "VmHWM:" { print $2 }' "/proc/$E2E_PID/status"; }
  before=$(peak)
  full=$(printf '15.29%032761d' 0 | tr 0 7)
  start=$(date +%s%N)
  e2e_wtype -s 500 -M shift -k Insert -m shift
  e2e_wait_until 30 reads "$full" ||
    e2e_fail "after the paste of 500 MB the entry holds $(e2e_a11y text "$entry" text | wc -c) characters"
  took=$((($(date +%s%N) - start) / 1000000 - 500))
  grown=$((($(peak) - before) / 1024))
  echo "the paste of 500 MB took ${took} ms; the program's peak memory grew by ${grown} MB"
  # Each look at the entry through the accessibility interface takes a few hundred ms on
  # a busy machine: the bound leaves room for them. Reading the whole text takes many
  # seconds.
  ((took <= 3000)) || e2e_fail "the paste of 500 MB took ${took} ms"
  ((grown <= 32)) || e2e_fail "the paste of 500 MB made the program's peak memory grow by ${grown} MB"
fi

e2e_a11y press Exit || e2e_fail "pressing 'Exit' through its action"
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent
