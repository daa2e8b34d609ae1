#!/bin/bash
# SPDX-License-Identifier: MIT
# The user's settings on a file system that does not answer (a FUSE mount of the test's own,
# tarvik_hung_fs, that never answers a read, as an NFS home whose server is gone): with
# XDG_CONFIG_HOME on it under KDE (kdeglobals, plasma-localerc, locale.conf all hang) the
# window shows within a second or two in Breeze's default colours, and SIGHUP, which reads
# them all again, leaves it answering, with no thread piling up. A unixexec: session bus
# whose command lies on such a file system holds the start no longer than the bus's second,
# and the program ends without waiting for that command.
source "$(dirname "$0")/lib.sh"
e2e_init
hung_fs="$TARVIK_BUILD_DIR/tests/helpers/tarvik_hung_fs"
[[ -x "$hung_fs" ]] || e2e_fail "$hung_fs is not built"
if ((EUID != 0)) || [[ ! -w /dev/fuse ]]; then
  echo "SKIP: mounting the test's file system needs root and /dev/fuse" >&2
  exit "$E2E_SKIP"
fi

backing="$E2E_TMP/backing" mnt="$E2E_TMP/config"
mkdir -p "$backing" "$mnt"
printf '[Colors:Window]\nBackgroundNormal=42,46,50\nForegroundNormal=252,252,252\n' >"$backing/kdeglobals"
printf '[Formats]\nLANG=de_DE.UTF-8\n' >"$backing/plasma-localerc"
printf 'LANG=de_DE.UTF-8\n' >"$backing/locale.conf"
printf '#!/bin/sh\nexec sleep 60\n' >"$backing/bus-command"
chmod 0755 "$backing/bus-command"
# First in the list of processes to end: ending it frees whatever still waits on it.
"$hung_fs" "$mnt" "$backing" >"$E2E_TMP/hung_fs.out" 2>"$E2E_TMP/hung_fs.err" &
E2E_PIDS+=($!)
hung_pid=$!
e2e_wait_until 10 grep -q ready "$E2E_TMP/hung_fs.out" || e2e_fail "tarvik_hung_fs did not mount: $(cat "$E2E_TMP/hung_fs.err")"
e2e_wait_until 5 grep -q " $mnt fuse" /proc/mounts || e2e_fail "no mount at $mnt"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
threads() { ls "/proc/$E2E_PID/task" | wc -l; }

e2e_start_x

# The settings folder hangs from the start.
started=$(now_ms)
e2e_start_program LANG=en_US.UTF-8 XDG_CURRENT_DESKTOP=KDE XDG_CONFIG_HOME="$mnt"
win=$(e2e_wait_window '^Tarvik Demo$' 15) || exit 1
took=$(($(now_ms) - started))
((took <= 3000)) || e2e_fail "the window took $took ms to show with kdeglobals hanging"
e2e_wait_ready "$win" 20
e2e_wait_colour "$win" 140 3 239,240,241 "kdeglobals hanging at start: Breeze's defaults"

kill -HUP "$E2E_PID"
e2e_expect_eq "$(e2e_symbol_in_force "$win")" "." "after SIGHUP (the settings hang: the environment's en_US)"
before=$(threads)
for _ in 1 2 3 4 5; do
  kill -HUP "$E2E_PID"
  sleep 0.2
done
e2e_expect_eq "$(e2e_symbol_in_force "$win")" "." "after five more SIGHUPs"
e2e_wait_colour "$win" 140 3 239,240,241 "after five more SIGHUPs: Breeze's defaults still"
after=$(threads)
((after <= before)) || e2e_fail "threads grew from $before to $after over five SIGHUPs"

e2e_click_control "$win" Exit
# A thread that waits on the file system holds the process's end until it answers, as any
# process reading there is held: the file system answers now.

kill -USR2 "$hung_pid"
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code (settings hanging)"
e2e_expect_silent

# A unixexec: session bus whose program lies on the file system that hangs.
kill -USR1 "$hung_pid"
xdotool mousemove 0 0
started=$(now_ms)
e2e_start_program LANG=en_US.UTF-8 DBUS_SESSION_BUS_ADDRESS="unixexec:path=$mnt/bus-command"
win=$(e2e_wait_window '^Tarvik Demo$' 15) || exit 1
took=$(($(now_ms) - started))
((took <= 3000)) || e2e_fail "the window took $took ms to show with the bus command hanging"
e2e_wait_ready "$win" 20
e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code (bus command hanging)"
e2e_expect_silent
