#!/bin/bash
# SPDX-License-Identifier: MIT
# The real program in a folder deeper than a path can name (PATH_MAX): Save refuses an
# entry that would read back as a comment, with an error box that says why, and leaves the
# file as it was; a plain entry saves; and Open File hands the viewer a name it can open,
# which the recording stand-in for xdg-open proves by reading the file through it.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_x

# The stand-in also records what it finds when it opens the name it was handed.
cat >"$E2E_TMP/bin/xdg-open" <<EOF2
#!/bin/sh
for arg in "\$@"; do printf '%s\n' "\$arg"; done >>"$E2E_XDG_OPEN_LOG"
{ cat -- "\$1" || echo "cannot open"; } >>"$E2E_XDG_OPEN_LOG" 2>&1
echo -- >>"$E2E_XDG_OPEN_LOG"
EOF2

# Twenty-five folders of 200 characters: more than 5000 bytes from the root.
part=$(printf 'd%.0s' {1..200})
deep=$E2E_WORK
for _ in {1..25}; do deep+="/$part"; done
(cd "$E2E_WORK" && for _ in {1..25}; do mkdir "$part" && cd "$part" || exit 1; done) ||
  e2e_fail "cannot make the deep folder"
old=$'; my notes\r\n7 , 7\r\n'
(cd "$E2E_WORK" && for _ in {1..25}; do cd "$part" || exit 1; done && printf '%s' "$old" >PointCommaTest.TXT) ||
  e2e_fail "cannot write the old file"
# The file's contents, read from inside the deep folder.
file_contents() {
  (cd "$E2E_WORK" && for _ in {1..25}; do cd "$part" || exit 1; done && cat PointCommaTest.TXT)
}

(cd "$E2E_WORK" && for _ in {1..25}; do cd "$part" || exit 1; done &&
  exec env LC_ALL=C.UTF-8 "$TARVIK_EXE" >"$E2E_TMP/program.out" 2>"$E2E_TMP/program.err") &
E2E_PID=$!
E2E_PIDS+=("$E2E_PID")
win=$(e2e_wait_main_window) || exit 1

e2e_control_at edit1 "Enter a Number"
e2e_control_at save Save
e2e_control_at openfile "Open File"
e2e_control_at user User
e2e_control_at edit5 "User Value"

# ';' as the decimal symbol: the entry takes "1;5", and Save refuses it.
e2e_click "$win" "${edit5[@]}"
xdotool type --delay 60 ';'
e2e_click "$win" "${user[@]}"
e2e_click "$win" "${edit1[@]}"
xdotool type --delay 60 '1;5'
e2e_click "$win" "${save[@]}"
box=$(e2e_wait_window '^Tarvik Demo Program$') || exit 1
printf '' | xclip -selection clipboard
e2e_activate "$box"
e2e_key ctrl+c
copied=$(xclip -o -selection clipboard 2>/dev/null)
[[ "$copied" == *"'1;5' cannot be saved: a data line with ';' reads back as a comment."* ]] ||
  e2e_fail "error box text: '$copied'"
e2e_key Return
e2e_wait_until 15 e2e_window_gone '^Tarvik Demo Program$' || e2e_fail "the error box stayed open"
e2e_expect_eq "$(file_contents)" "${old%$'\n'}" "the file after the refused Save"

# A plain entry saves at this depth.
e2e_click "$win" "${edit1[@]}"
e2e_key End BackSpace BackSpace BackSpace
xdotool type --delay 60 '2'
e2e_click "$win" "${save[@]}"
expected=$'; Independend of the Decimal symbol in Windows, \r\n; we have always the correct file format.\r\n; Two numbers, with a point as decimal symbol,\r\n; separated by a comma.\r\n;  \r\n2 , 2\r'
saved() { [[ "$(file_contents)" == "$expected" ]]; }
e2e_wait_until 15 saved || e2e_fail "Save wrote '$(file_contents)'"

# Open File: the stand-in gets one argument that opens the saved file.
e2e_click "$win" "${openfile[@]}"
e2e_wait_until 15 grep -q '^--$' "$E2E_XDG_OPEN_LOG" || e2e_fail "xdg-open was not started"
e2e_expect_eq "$(cat "$E2E_XDG_OPEN_LOG")" "./PointCommaTest.TXT"$'\n'"$expected"$'\n--' "what xdg-open was handed and read"

e2e_click_control "$win" Exit
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
# Fontconfig of Debian 13 cannot resolve a path of its configuration below a working folder
# deeper than PATH_MAX and says so on standard error: that library's lines may stand there,
# nothing else.
if [[ -s "$E2E_TMP/program.err" ]] && ! grep -qv '^Fontconfig error: ' "$E2E_TMP/program.err"; then
  : >"$E2E_TMP/program.err"
fi
e2e_expect_silent
