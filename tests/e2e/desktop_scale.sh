#!/bin/bash
# SPDX-License-Identifier: MIT
# The program as GNOME's and KDE Plasma's Wayland sessions start it, on a screen at a scale:
#
#   desktop_scale.sh gnome|kde SCALE
#
# The desktop's compositor runs nested in an X server, one output of 1024 by 768 at SCALE
# (mutter --nested --wayland with a dummy monitor; kwin_wayland --x11-display --scale), so
# that a picture of that X server shows what the user sees, title bars included. The
# program starts with DISPLAY and WAYLAND_DISPLAY set, XDG_SESSION_TYPE=wayland and the
# desktop's XDG_CURRENT_DESKTOP; on GNOME, Xwayland has the Xft.dpi that GNOME's settings
# daemon gives X11 programs (96 times the scale).
#
# It takes the path on which the window wears the desktop's own title bar: natively on KDE,
# where KWin draws Breeze's (Qt loads no title bar of its own), and on GNOME where Qt has
# GNOME's (the Adwaita plugin of Qt 6.8); else on GNOME as an X11 window that mutter
# frames, sized by Xft.dpi. Either way the client area is 286 by 381 times the scale in
# screen pixels, and its text is drawn at the screen's density: glyph edges one screen
# pixel wide, not a 1x picture enlarged (tests/e2e/density.py). Where Qt draws GNOME's title
# bar, the desktop portal runs as in a GNOME session, and the title bar follows the light or
# dark scheme when the user switches it while the program runs. QT_QPA_PLATFORM, set to the
# other platform, is honoured.
#
# With TARVIK_PICTURES_DIR set, the test leaves DESKTOP-SCHEME-SCALEx.png there: the window
# on the compositor's output, in the colour scheme TARVIK_PICTURES_SCHEME (light, the
# default, or dark).
source "$(dirname "$0")/lib.sh"

desktop=${1:-} scale=${2:-}
[[ "$desktop" == gnome || "$desktop" == kde ]] && [[ "$scale" == 1 || "$scale" == 2 ]] ||
  e2e_fail "usage: desktop_scale.sh gnome|kde 1|2"
if [[ "$desktop" == gnome ]]; then
  e2e_skip_unless mutter mutter
else
  e2e_skip_unless kwin_wayland kwin-wayland
fi
e2e_private_x11_dir "$@"
e2e_init_session_bus "$@"

scheme=${TARVIK_PICTURES_SCHEME:-light}
[[ "$scheme" == light || "$scheme" == dark ]] || e2e_fail "TARVIK_PICTURES_SCHEME is light or dark, not '$scheme'"
[[ -n "${TARVIK_PICTURES_DIR:-}" ]] && e2e_desktop_scheme "$desktop" "$scheme"

e2e_start_a11y_bus
e2e_start_host_x "$scale"
if [[ "$desktop" == gnome ]]; then e2e_start_mutter_nested "$scale"; else e2e_start_kwin_nested "$scale"; fi
e2e_use_xwayland
session=(XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE)
native=1
if [[ "$desktop" == gnome ]]; then
  echo "Xft.dpi: $((96 * scale))" | xrdb -merge || e2e_fail "xrdb cannot set Xft.dpi on $DISPLAY"
  session=(XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME)
  # Qt's GNOME title bar, which the program looks for the same way.
  adwaita=(/usr/lib/*/qt6/plugins/wayland-decoration-client/libadwaita.so)
  [[ -f "${adwaita[0]}" ]] || native=0
  # Where Qt draws the title bar, the desktop portal tells it the scheme, as in a GNOME session.
  ((native)) && e2e_start_portal
fi

# The output as it is without the window; the window is what differs from it.
empty_shown() {
  e2e_host_picture "$E2E_TMP/empty.ppm" && sleep 0.5 && e2e_host_picture "$E2E_TMP/empty2.ppm" &&
    [[ "$(compare -metric AE "$E2E_TMP/empty.ppm" "$E2E_TMP/empty2.ppm" null: 2>&1)" == 0 ]]
}
e2e_wait_until 30 empty_shown || e2e_fail "the compositor's output does not settle"

# Whether the program runs natively: its process has Qt's Wayland platform, and the
# compositor's X server has no window of it.
runs_natively() {
  grep -q libqwayland /proc/"$E2E_PID"/maps && [[ -z "$(e2e_find_window '^Tarvik Demo$')" ]]
}
window_shows() {
  e2e_wait_until 60 e2e_a11y has filler "Tarvik Demo" showing ||
    e2e_fail "the window did not show; its accessible object: $(e2e_a11y dump 2>&1 | head -n 2)"
}

e2e_start_program LC_ALL=C.UTF-8 "${session[@]}"
window_shows
if ((native)); then
  runs_natively || e2e_fail "the program is not a Wayland client without an X11 window"
  # The title bar is the desktop's own: Qt has loaded no plain one of its own.
  ! grep -q libbradient /proc/"$E2E_PID"/maps || e2e_fail "Qt draws its plain title bar"
else
  win=$(e2e_wait_window '^Tarvik Demo$') || exit 1
  ! grep -q libqwayland /proc/"$E2E_PID"/maps || e2e_fail "an X11 window, and Qt's Wayland platform loaded"
  # Mutter frames the window, and Qt follows Xft.dpi: the client is the scale's size.
  framed() {
    IFS=', ' read -r _ _ top _ <<<"$(e2e_prop "$win" _NET_FRAME_EXTENTS)" && ((top > 0))
  }
  e2e_wait_until 15 framed || e2e_fail "mutter announces no frame for the window"
  read -r _ _ w h <<<"$(e2e_geometry "$win")"
  e2e_expect_eq "$w $h" "$((286 * scale)) $((381 * scale))" "the X11 window's size at Xft.dpi $((96 * scale))"
fi

# What the user sees: the client area's width in screen pixels, and its glyph edges.
measured() {
  e2e_host_picture "$E2E_TMP/shown.ppm" &&
    e2e_window_picture "$E2E_TMP/shown.ppm" "$E2E_TMP/empty.ppm" "$E2E_TMP/window.ppm" &&
    density=$(e2e_density "$E2E_TMP/window.ppm" "$scale" 2>&1) && read -r _ width _ edge _ title <<<"$density" &&
    [[ -n "$edge" ]] && ((width >= 286 * scale - scale && width <= 286 * scale + scale))
}
e2e_wait_until 30 measured ||
  e2e_fail "the client area is ${width:-?} screen pixels wide, expected $((286 * scale)) (scale $scale): ${density:-no window seen}"
# A 1x picture enlarged twice has edges of 2 screen pixels and more; drawn at the screen's
# density they stay about one wide. (At the scale of 1 there is nothing to tell apart.)
((scale == 1)) || awk -v e="$edge" 'BEGIN { exit !(e < 1.5) }' ||
  e2e_fail "glyph edges are $edge screen pixels wide at scale $scale: the text is enlarged, not drawn at the screen's density"
echo "scale $scale: client $width screen pixels wide, glyph edges $edge pixels"

if [[ -n "${TARVIK_PICTURES_DIR:-}" ]]; then
  mkdir -p "$TARVIK_PICTURES_DIR" || e2e_fail "cannot make $TARVIK_PICTURES_DIR"
  # The window and a margin of the desktop around it.
  e2e_window_picture "$E2E_TMP/shown.ppm" "$E2E_TMP/empty.ppm" "$TARVIK_PICTURES_DIR/$desktop-$scheme-${scale}x.png" \
    $((24 * scale)) || e2e_fail "cannot cut the window out of the picture"
fi

# Natively on GNOME Qt draws GNOME's title bar, in the scheme that the desktop portal gives.
# Switched while the program runs, the title bar follows, and so does the window's face.
if ((native)) && [[ "$desktop" == gnome ]]; then
  # The window's picture may lose an edge of the window where its colours come near the
  # output's (dark on dark): only the title bar above the client area is looked at.
  title_is() {
    e2e_host_picture "$E2E_TMP/shown.ppm" &&
      e2e_window_picture "$E2E_TMP/shown.ppm" "$E2E_TMP/empty.ppm" "$E2E_TMP/window.ppm" &&
      density=$(e2e_density "$E2E_TMP/window.ppm" "$scale" 2>&1) && title=${density##* } || return 1
    if [[ "$1" == light ]]; then ((title > 160)); else ((title < 100)); fi
  }
  other=dark
  [[ "$scheme" == dark ]] && other=light
  e2e_wait_until 15 title_is "$scheme" ||
    e2e_fail "the title bar's luminance is ${title:-?} in the $scheme scheme (${density:-no window seen})"
  for switched in "$other" "$scheme"; do
    e2e_desktop_scheme gnome "$switched"
    e2e_wait_until 15 title_is "$switched" ||
      e2e_fail "switched to $switched while the program runs, the title bar's luminance stays ${title:-?}"
  done
  echo "the title bar follows the scheme: $scheme, $other and back"
fi

e2e_a11y press Exit || e2e_fail "pressing 'Exit' through its action"
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent

# The user's QT_QPA_PLATFORM is honoured: the other platform, asked for, is taken.
if ((native)); then
  e2e_start_program LC_ALL=C.UTF-8 "${session[@]}" QT_QPA_PLATFORM=xcb
  window_shows
  e2e_wait_window '^Tarvik Demo$' >/dev/null || exit 1
else
  e2e_start_program LC_ALL=C.UTF-8 "${session[@]}" QT_QPA_PLATFORM=wayland
  window_shows
  runs_natively || e2e_fail "QT_QPA_PLATFORM=wayland gave no Wayland window"
fi
e2e_a11y press Exit || e2e_fail "pressing 'Exit' through its action"
e2e_wait_exit 15
e2e_expect_eq "$E2E_EXIT_CODE" 0 "exit code"
e2e_expect_silent
