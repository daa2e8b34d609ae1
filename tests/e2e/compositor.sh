#!/bin/bash
# SPDX-License-Identifier: MIT
# The whole window under the compositors that GNOME and KDE Plasma users run, either way
# their Wayland sessions start a program:
#
#   compositor.sh gnome|kde xwayland|native
#
# gnome is mutter (--headless --wayland), kde is kwin_wayland (--virtual --xwayland) with
# Breeze's frame; xwayland asks for X11 (QT_QPA_PLATFORM=xcb), native has no DISPLAY. The
# window maps; its client area is the layout's 286 by 381 whatever the desktop's frame; no
# scroll bar shows, and Exit and Info lie wholly inside the client area (as a screen reader
# finds them). Through Xwayland, the frame around the client is centred
# on the 1024 by 768 screen, the help window opens in the middle of the work area, and the
# error box belongs to the main window and opens centred over it.
#
# With TARVIK_PICTURES_DIR set, the test also leaves a picture of the window, frame included,
# in that folder: DESKTOP-SCHEME.png, in the colour scheme TARVIK_PICTURES_SCHEME (light, the
# default, or dark), set the desktop's way before the program starts (GNOME's color-scheme
# through gsettings, KDE's kdeglobals). GNOME's picture is taken through Xwayland only.
#
# A compositor that is not installed makes the test a skipped one (exit 77).
source "$(dirname "$0")/lib.sh"

desktop=${1:-} mode=${2:-}
[[ "$desktop" == gnome || "$desktop" == kde ]] && [[ "$mode" == xwayland || "$mode" == native ]] ||
  e2e_fail "usage: compositor.sh gnome|kde xwayland|native"
if [[ "$desktop" == gnome ]]; then
  e2e_skip_unless mutter mutter
else
  e2e_skip_unless kwin_wayland kwin-wayland
  # Breeze's frame: KDecoration 2 (Plasma 5, Debian 12) or 3 (Plasma 6, Debian 13).
  breeze=(/usr/lib/*/qt*/plugins/org.kde.kdecoration2/breezedecoration.so
    /usr/lib/*/qt*/plugins/org.kde.kdecoration3/org.kde.breeze.so)
  [[ -f "${breeze[0]}" || -f "${breeze[1]}" ]] || { echo "SKIP: Breeze's frame is missing (package kwin-style-breeze)" >&2; exit "$E2E_SKIP"; }
fi
e2e_private_x11_dir "$@"
e2e_init_session_bus "$@"

scheme=${TARVIK_PICTURES_SCHEME:-light}
[[ "$scheme" == light || "$scheme" == dark ]] || e2e_fail "TARVIK_PICTURES_SCHEME is light or dark, not '$scheme'"
if [[ -n "${TARVIK_PICTURES_DIR:-}" ]]; then
  mkdir -p "$TARVIK_PICTURES_DIR" || e2e_fail "cannot make $TARVIK_PICTURES_DIR"
  e2e_desktop_scheme "$desktop" "$scheme"
fi

e2e_start_a11y_bus
if [[ "$desktop" == gnome ]]; then e2e_start_mutter; else e2e_start_kwin; fi
if [[ "$mode" == xwayland ]]; then
  e2e_use_xwayland
else
  unset DISPLAY XAUTHORITY
fi
# The desktop's name, as its session tells its programs: it is what makes the program follow
# that desktop's settings (colours, formats).
session_name=GNOME
[[ "$desktop" == kde ]] && session_name=KDE
# Through Xwayland the program is asked for X11, which it would not take by itself with
# WAYLAND_DISPLAY set on KDE; natively it has no DISPLAY.
platform=()
[[ "$mode" == xwayland ]] && platform=(QT_QPA_PLATFORM=xcb)
e2e_start_program LC_ALL=C.UTF-8 XDG_CURRENT_DESKTOP="$session_name" "${platform[@]}"

# The window maps, as the compositor's X server and the accessibility tree tell.
if [[ "$mode" == xwayland ]]; then
  win=$(e2e_wait_window '^Tarvik Demo$') || exit 1
fi
e2e_wait_until 60 e2e_a11y has filler "Tarvik Demo" showing ||
  e2e_fail "the window did not show; its accessible object: $(e2e_a11y dump 2>&1 | head -n 2)"

# The client area, its controls and scroll bars as a screen reader finds them.
client_whole() {
  read -r cx cy cw ch <<<"$(e2e_a11y extents filler "Tarvik Demo")" && [[ "$cw $ch" == "286 381" ]]
}
e2e_wait_until 15 client_whole || e2e_fail "the client area is ${cw:-?} by ${ch:-?}, expected 286 by 381"
for button in Exit Info; do
  read -r bx by bw bh <<<"$(e2e_a11y extents push_button "$button")" || e2e_fail "no button $button"
  ((bw > 0 && bh > 0 && bx >= cx && by >= cy && bx + bw <= cx + cw && by + bh <= cy + ch)) ||
    e2e_fail "$button at $bx,$by size ${bw}x$bh is not inside the client area at $cx,$cy size ${cw}x$ch"
done
e2e_expect_eq "$(e2e_a11y count scroll_bar showing)" 0 "scroll bars showing"

if [[ "$mode" == xwayland ]]; then
  # The frame that the window manager announces goes around the client, and is centred.
  centred() {
    local extents
    extents=$(e2e_prop "$win" _NET_FRAME_EXTENTS)
    IFS=', ' read -r left right top bottom <<<"$extents"
    [[ -n "$bottom" ]] || return 1
    read -r x y w h <<<"$(e2e_geometry "$win")"
    [[ "$w $h" == "286 381" ]] || return 1
    local outer_w=$((w + left + right)) outer_h=$((h + top + bottom))
    ((x - left == (1024 - outer_w) / 2 && y - top == (768 - outer_h) / 2))
  }
  e2e_wait_until 15 centred ||
    e2e_fail "client at $x,$y size ${w}x$h with frame extents $left,$right,$top,$bottom is not centred"
fi

if [[ "$mode" == xwayland ]]; then
  # The work area that the window manager announces (KWin announces none: the screen).
  IFS=', ' read -r ax ay aw ah _ <<<"$(e2e_prop "$(xwininfo -root | awk '/Window id:/ {print $4}')" _NET_WORKAREA)"
  [[ -n "$ah" ]] || read -r ax ay aw ah <<<"0 0 1024 768"
  inside_work_area() { ((${1} >= ax && ${2} >= ay && ${1} + ${3} <= ax + aw && ${2} + ${4} <= ay + ah)); }

  # The help window opens in the middle of the work area.
  e2e_a11y press Info || e2e_fail "pressing 'Info' through its action"
  help=$(e2e_wait_window '^Tarvik Demo Program Help$') || exit 1
  help_placed() {
    read -r hx hy hw hh <<<"$(e2e_outer "$help")" && inside_work_area "$hx" "$hy" "$hw" "$hh" &&
      ((2 * hx + hw - (2 * ax + aw) <= 2 && 2 * hx + hw - (2 * ax + aw) >= -2)) &&
      ((2 * hy + hh - (2 * ay + ah) <= 2 && 2 * hy + hh - (2 * ay + ah) >= -2))
  }
  e2e_wait_until 15 help_placed ||
    e2e_fail "help at $hx,$hy size ${hw}x$hh (client $(e2e_geometry "$help"), frame extents $(e2e_prop "$help" _NET_FRAME_EXTENTS)), not in the middle of the work area $ax,$ay size ${aw}x$ah"

  # The error box belongs to the main window and opens centred over it.
  e2e_raise_error_box
  box=$E2E_BOX
  e2e_expect_eq "$(xprop -id "$box" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*')" "$(printf '0x%x' "$win")" \
    "the error box's WM_TRANSIENT_FOR"
  read -r mx my mw mh <<<"$(e2e_outer "$win")"
  box_placed() {
    read -r bx by bw bh <<<"$(e2e_outer "$box")" && inside_work_area "$bx" "$by" "$bw" "$bh" &&
      ((2 * bx + bw - (2 * mx + mw) <= 2 && 2 * bx + bw - (2 * mx + mw) >= -2)) &&
      ((2 * by + bh - (2 * my + mh) <= 2 && 2 * by + bh - (2 * my + mh) >= -2))
  }
  e2e_wait_until 15 box_placed ||
    e2e_fail "error box at $bx,$by size ${bw}x$bh, not centred over the window at $mx,$my size ${mw}x$mh"
  e2e_a11y press OK || e2e_fail "pressing 'OK' in the error box"
  e2e_wait_until 15 e2e_window_gone '^Tarvik Demo Program$' || e2e_fail "the error box stayed open"
fi

if [[ -n "${TARVIK_PICTURES_DIR:-}" ]]; then
  picture="$TARVIK_PICTURES_DIR/$desktop-$scheme.png"
  if [[ "$desktop" == kde ]]; then
    e2e_kwin_screenshot "$picture"
  elif [[ "$mode" == xwayland ]]; then
    # The frame window holds GNOME's title bar; the visible frame is the announced extents.
    frame=$(e2e_frame "$win")
    read -r fx fy _ _ <<<"$(e2e_geometry "$frame")"
    import -window "$frame" -crop "$((w + left + right))x$((h + top + bottom))+$((x - left - fx))+$((y - top - fy))" \
      +repage "$picture" || e2e_fail "cannot take a picture of the frame"
  fi
fi

e2e_a11y press Exit || e2e_fail "pressing 'Exit' through its action"
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent
