#!/bin/bash
# The whole window under the compositors that GNOME and KDE Plasma users run, either way
# their Wayland sessions start a program:
#
#   compositor.sh gnome|kde xwayland|native
#
# gnome is mutter (--headless --wayland), kde is kwin_wayland (--virtual --xwayland) with
# Breeze's frame. The window maps; its client area is the layout's 286 by 381 whatever the
# desktop's frame; no scroll bar shows, and Exit and Info lie wholly inside the client area
# (as a screen reader finds them). Through Xwayland, the frame around the client is centred
# on the 1024 by 768 screen.
#
# With TARVIK_PICTURES_DIR set, the test also leaves a picture of the window, frame included,
# in that folder: DESKTOP-SCHEME.png, in the colour scheme TARVIK_PICTURES_SCHEME (light, the
# default, or dark), set the desktop's way before the program starts (GNOME's color-scheme
# through gsettings, KDE's kdeglobals). GNOME's picture is taken through Xwayland only.
#
# A compositor that is not installed makes the test a skipped one (exit 77).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/compositor_lib.sh"

desktop=${1:-} mode=${2:-}
[[ "$desktop" == gnome || "$desktop" == kde ]] && [[ "$mode" == xwayland || "$mode" == native ]] ||
  e2e_fail "usage: compositor.sh gnome|kde xwayland|native"
if [[ "$desktop" == gnome ]]; then
  e2e_skip_unless mutter mutter
else
  e2e_skip_unless kwin_wayland kwin-wayland
  breeze=(/usr/lib/*/qt*/plugins/org.kde.kdecoration2*/breezedecoration.so)
  [[ -f "${breeze[0]}" ]] || { echo "SKIP: Breeze's frame is missing (package kwin-style-breeze)" >&2; exit "$E2E_SKIP"; }
fi
e2e_private_x11_dir "$@"
e2e_init_session_bus "$@"

scheme=${TARVIK_PICTURES_SCHEME:-light}
[[ "$scheme" == light || "$scheme" == dark ]] || e2e_fail "TARVIK_PICTURES_SCHEME is light or dark, not '$scheme'"
if [[ -n "${TARVIK_PICTURES_DIR:-}" ]]; then
  mkdir -p "$TARVIK_PICTURES_DIR" || e2e_fail "cannot make $TARVIK_PICTURES_DIR"
  if [[ "$desktop" == gnome ]]; then
    value=default
    [[ "$scheme" == dark ]] && value=prefer-dark
    gsettings set org.gnome.desktop.interface color-scheme "$value" || e2e_fail "gsettings set color-scheme"
  else
    # What Plasma does when the user picks a scheme: its colours go into kdeglobals.
    colors=BreezeLight
    [[ "$scheme" == dark ]] && colors=BreezeDark
    [[ -f "/usr/share/color-schemes/$colors.colors" ]] || e2e_fail "no colour scheme $colors (package kde-style-breeze)"
    cp "/usr/share/color-schemes/$colors.colors" "$XDG_CONFIG_HOME/kdeglobals"
    kwriteconfig=$(command -v kwriteconfig6 kwriteconfig5 | head -n1)
    "${kwriteconfig:-kwriteconfig5}" --file kdeglobals --group General --key ColorScheme "$colors" ||
      e2e_fail "kwriteconfig cannot write kdeglobals"
  fi
fi

e2e_start_a11y_bus
if [[ "$desktop" == gnome ]]; then e2e_start_mutter; else e2e_start_kwin; fi
if [[ "$mode" == xwayland ]]; then
  e2e_use_xwayland
else
  unset DISPLAY XAUTHORITY
fi
e2e_start_program LC_ALL=C.UTF-8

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
