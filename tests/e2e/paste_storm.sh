#!/bin/bash
# SPDX-License-Identifier: MIT
# A storm of pastes from an owner of the clipboard that never answers: 400 Ctrl+V as fast
# as the keys come. The pastes wait together on one X connection of the program's own, so
# that the X server keeps room for other programs: another client connects all through the
# storm and after it. Each paste asks the owner, is dropped after about a second, and the
# window answers all along; a paste from an owner that answers goes in afterwards.
source "$(dirname "$0")/lib.sh"
e2e_init
command -v xclip >/dev/null || e2e_fail "xclip is missing"
e2e_start_x

e2e_start_program LC_ALL=C.UTF-8
win=$(e2e_wait_main_window) || exit 1
e2e_control_at edit1 "Enter a Number"
e2e_control_at edit2 "First number read from file"
e2e_control_at save Save

"$TARVIK_BUILD_DIR/tests/helpers/tarvik_selection_owner" CLIPBOARD silent >"$E2E_TMP/owner" 2>&1 &
owner=$!
E2E_PIDS+=("$owner")
e2e_wait_until 15 grep -q '^owner$' "$E2E_TMP/owner" || e2e_fail "the owner did not take the clipboard: $(cat "$E2E_TMP/owner")"
e2e_click "$win" "${edit2[@]}"

# The program's sockets: its connections to the X server (and a few of its own).
sockets() { find "/proc/$E2E_PID/fd" -lname 'socket:*' 2>/dev/null | wc -l; }
before=$(sockets)
xdotool key --delay 0 --repeat 400 --repeat-delay 0 ctrl+v &
storm=$!
E2E_PIDS+=("$storm")
tries=0 refused=0 most=$before
end=$((SECONDS + 4))
while ((SECONDS < end)); do
  xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 || refused=$((refused + 1))
  tries=$((tries + 1))
  now=$(sockets)
  ((now > most)) && most=$now
done
requests=$(grep -c '^request ' "$E2E_TMP/owner")
echo "during the storm: $requests requests to the owner, $refused of $tries other connections refused," \
  "at most $((most - before)) sockets more in the program"
e2e_expect_eq "$refused" 0 "connections of another client refused during the storm"
e2e_expect_eq "$requests" 400 "pastes that asked the owner"
((most - before <= 2)) || e2e_fail "the program held $((most - before)) sockets more during the storm"

# The window answers, and a paste from an owner that answers goes in: Shift+Insert into the
# emptied entry, which Save writes.
printf '%s' '-3.5' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
E2E_PIDS+=($!)
e2e_wait_until 15 eval '[[ "$(timeout 2 xclip -o -selection clipboard 2>/dev/null)" == -3.5 ]]' ||
  e2e_fail "xclip did not take the clipboard"
file="$E2E_WORK/PointCommaTest.TXT"
rm -f "$file"
e2e_click "$win" "${edit1[@]}"
e2e_key End shift+Home BackSpace shift+Insert
e2e_click "$win" "${save[@]}"
e2e_wait_until 5 test -s "$file" || e2e_fail "Save wrote nothing after the storm"
e2e_expect_eq "$(tail -n 1 "$file")" $'-3.5 , -3.5\r' "the data line after a paste that followed the storm"

e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent
