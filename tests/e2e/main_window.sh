#!/bin/bash
# SPDX-License-Identifier: MIT
# The main window on a real X server: placement and size of the frame, its names and icon,
# the fonts it loads, and the keyboard focus on "Read" at start. Nothing is written on
# standard output or error.
source "$(dirname "$0")/lib.sh"
e2e_init
e2e_start_x
e2e_start_program LC_ALL=C.UTF-8
win=$(e2e_wait_window '^Tarvik Demo$') || exit 1
frame=$(e2e_frame "$win")
[[ -n "$frame" ]] || e2e_fail "no frame around the main window"

# The client area is 286 by 381 and openbox's frame goes around it, centred on the 1024 by
# 768 screen. The window is placed once the frame's extents are known, so wait for it to
# settle there.
frame_placed() {
  read -r cx cy cw ch <<<"$(e2e_geometry "$win")"
  read -r fx fy fw fh <<<"$(e2e_geometry "$frame")"
  [[ "$cw $ch" == "286 381" ]] && ((fw > cw && fh > ch)) &&
    [[ "$fx $fy" == "$(((1024 - fw) / 2)) $(((768 - fh) / 2))" ]]
}
e2e_wait_until 15 frame_placed ||
  e2e_fail "client ${cw}x$ch in a frame at $fx,$fy size ${fw}x$fh, expected 286x381 in a centred frame"

e2e_expect_eq "$(e2e_prop "$win" WM_NAME)" '"Tarvik Demo"' "WM_NAME"
e2e_expect_eq "$(e2e_prop "$win" WM_ICON_NAME)" '"Tarvik Demo Program"' "WM_ICON_NAME"
e2e_expect_eq "$(e2e_prop "$win" _NET_WM_ICON_NAME)" '"Tarvik Demo Program"' "_NET_WM_ICON_NAME"
e2e_expect_eq "$(e2e_prop "$win" WM_CLASS)" '"TarvikProject", "TarvikProject"' "WM_CLASS"
# The desktop entry it belongs to, by the name of the entry that the build made: what GNOME
# Shell (_GTK_APPLICATION_ID) and KWin (_KDE_NET_WM_DESKTOP_FILE) match it to.
entries=("$TARVIK_BUILD_DIR"/packaging/*.desktop)
[[ ${#entries[@]} -eq 1 && -f "${entries[0]}" ]] || e2e_fail "no single desktop entry in the build: ${entries[*]}"
app_id=$(basename "${entries[0]}" .desktop)
e2e_expect_eq "$(e2e_prop "$win" _GTK_APPLICATION_ID)" "\"$app_id\"" "_GTK_APPLICATION_ID"
e2e_expect_eq "$(e2e_prop "$win" _KDE_NET_WM_DESKTOP_FILE)" "\"$app_id\"" "_KDE_NET_WM_DESKTOP_FILE"
# A minimise box and no maximise box, asked of the window manager through the Motif hints:
# functions and decorations both hold "minimise" and lack "maximise". (openbox draws its
# maximise button whatever the hints say; window managers that honour them show none.)
IFS=', ' read -r mwm_flags mwm_functions mwm_decorations _ <<<"$(e2e_prop "$win" _MOTIF_WM_HINTS)"
(( (mwm_flags & 3) == 3 )) || e2e_fail "Motif hints without functions and decorations: $mwm_flags"
(( (mwm_functions & 0x08) && !(mwm_functions & 0x10) )) || e2e_fail "Motif functions: $mwm_functions"
(( (mwm_decorations & 0x20) && !(mwm_decorations & 0x40) )) || e2e_fail "Motif decorations: $mwm_decorations"

# The window manager's icon: the pictures installed for the desktop, at each of their sizes.
xprop -id "$win" -notype 32c _NET_WM_ICON >"$E2E_TMP/icon.txt"
python3 - "$E2E_TMP/icon.txt" "$TARVIK_SOURCE_DIR/data/icons" <<'PY' || e2e_fail "_NET_WM_ICON is not the installed pictures"
import subprocess, sys
words = [int(w) for w in open(sys.argv[1]).read().split("=", 1)[1].replace(",", " ").split()]
icons = {}
while words:
    width, height = words[0], words[1]
    icons[(width, height)] = words[2:2 + width * height]
    words = words[2 + width * height:]
if sorted(icons) != [(32, 32), (64, 64), (128, 128)]:
    sys.exit(f"sizes {sorted(icons)}")
for (size, _), pixels in sorted(icons.items()):
    rgba = subprocess.run(["convert", f"{sys.argv[2]}/tarvik-{size}.png", "-depth", "8", "RGBA:-"],
                          check=True, capture_output=True).stdout
    png = [(rgba[i + 3] << 24) | (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]
           for i in range(0, len(rgba), 4)]
    if pixels != png:
        sys.exit(f"the {size} pixel picture differs")
PY

e2e_wait_ready "$win"
# The window loads the fonts it shows and no other: the font files mapped into the program
# are those fontconfig gives for "Arial" and bold "Arial", whatever the default font is.
expected_fonts=$(printf '%s\n' "$(fc-match -f '%{file}' Arial)" "$(fc-match -f '%{file}' Arial:bold)" | sort -u)
mapped_fonts=$(awk '$6 ~ /\.(ttf|otf|ttc|pfb|pcf(\.gz)?)$/ { print $6 }' "/proc/$E2E_PID/maps" | sort -u)
e2e_expect_eq "$mapped_fonts" "$expected_fonts" "font files mapped at start"

# Focus starts on "Read": one Tab moves it to "Exit", and Space presses that.
e2e_key Tab space
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code after Tab and Space"
e2e_expect_silent
