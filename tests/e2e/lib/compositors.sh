# SPDX-License-Identifier: MIT
# Wayland compositors, headless: GNOME's mutter and KDE's kwin_wayland, which GNOME and KDE
# Plasma users run, and sway, which runs without a screen anywhere.
#
#   e2e_private_x11_dir "$@"      # first call of a script run as root: runs the script again
#                                 # in a mount namespace of its own, with a private
#                                 # /tmp/.X11-unix of mode 1777 (mutter's Xwayland refuses any
#                                 # other; the one of the machine may be 1755)
#   e2e_start_mutter              # GNOME's mutter, --headless --wayland on a 1024x768 virtual
#                                 # monitor, with its Xwayland; inside the session bus
#   e2e_start_kwin                # KDE's kwin_wayland --virtual --xwayland, 1024x768
#   e2e_use_xwayland              # exports DISPLAY (and XAUTHORITY) of the compositor's
#                                 # Xwayland, as a GNOME or KDE Wayland session gives them
#   e2e_kwin_screenshot FILE      # KWin's picture of its active window, frame included (PNG)
#
# Nested in an X server, as a window showing the compositor's whole output at a scale, so
# that a picture of that X server shows what a user sees, title bars included:
#
#   e2e_start_host_x SCALE        # private Xvfb of the output's size (1024x768 times SCALE);
#                                 # its display in E2E_HOST_DISPLAY
#   e2e_start_mutter_nested SCALE # mutter --nested --wayland on it, one monitor at SCALE
#   e2e_start_kwin_nested SCALE   # kwin_wayland --x11-display on it, --scale SCALE
#   e2e_host_picture FILE         # the host X server's whole screen (import -window root;
#                                 # a .ppm file is much quicker to write than a .png)
#   e2e_window_picture SHOWN EMPTY FILE [MARGIN]
#                                 # FILE: the part of the picture SHOWN that differs from
#                                 # EMPTY (the output without the window), with MARGIN pixels
#                                 # around it
#   e2e_density FILE SCALE        # the client area's width and the width of its glyph edges
#                                 # in a picture of the window (tests/e2e/density.py)
#
#   e2e_desktop_scheme gnome|kde light|dark
#                                 # the desktop's colour scheme, set its own way before the
#                                 # program starts (GNOME's color-scheme through gsettings,
#                                 # KDE's colours in kdeglobals); inside the session bus
#
# mutter and KWin export WAYLAND_DISPLAY; their output goes to $E2E_TMP/compositor.log. What
# they start belongs to the test and ends with it.

E2E_XWAYLAND_DISPLAY=
E2E_XWAYLAND_AUTH=

e2e_private_x11_dir() {
  [[ "$(id -u)" -eq 0 && -z "${E2E_PRIVATE_X11_DIR:-}" ]] || return 0
  command -v unshare >/dev/null || e2e_fail "unshare is missing (package util-linux)"
  E2E_PRIVATE_X11_DIR=1 exec unshare --mount --propagation private sh -c \
    'mkdir -p -m 1777 /tmp/.X11-unix && mount -t tmpfs -o mode=1777,size=1m tmpfs /tmp/.X11-unix && exec bash "$0" "$@"' "$0" "$@"
}

e2e_wayland_socket() {
  [[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]]
}

e2e_mutter_display() {
  local line
  line=$(grep -o 'Using public X11 display :[0-9]*' "$E2E_TMP/compositor.log" 2>/dev/null | head -n1)
  [[ -n "$line" ]] || return 1
  E2E_XWAYLAND_DISPLAY=${line##* }
  local auth=("$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.*)
  [[ -f "${auth[0]}" ]] || return 1
  E2E_XWAYLAND_AUTH=${auth[0]}
}

e2e_start_mutter() {
  export WAYLAND_DISPLAY=tarvik-wayland-0
  # Nothing of the test's X11 display: mutter starts its own Xwayland.
  env -u DISPLAY -u XAUTHORITY mutter --headless --wayland --virtual-monitor 1024x768 \
    --wayland-display="$WAYLAND_DISPLAY" >"$E2E_TMP/compositor.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_until 60 e2e_wayland_socket || e2e_fail "mutter did not start: $(tail -n 5 "$E2E_TMP/compositor.log")"
  e2e_wait_until 60 e2e_mutter_display ||
    e2e_fail "mutter's Xwayland did not start: $(tail -n 5 "$E2E_TMP/compositor.log")"
}

e2e_kwin_display() {
  [[ -s "$E2E_TMP/kwin-display" ]] || return 1
  { read -r E2E_XWAYLAND_DISPLAY && read -r E2E_XWAYLAND_AUTH; } <"$E2E_TMP/kwin-display"
  [[ -n "$E2E_XWAYLAND_DISPLAY" ]]
}

# kwin_wayland, or a plain copy of it: the binary carries a file capability
# (CAP_SYS_RESOURCE), which a container may refuse to grant ("Operation not permitted"); a
# copy without it runs all the same.
e2e_kwin_binary() {
  local kwin
  kwin=$(command -v kwin_wayland) || e2e_fail "kwin_wayland is missing (package kwin-wayland)"
  if ! "$kwin" --version >/dev/null 2>&1; then
    [[ -x "$E2E_TMP/kwin_wayland" ]] || cp "$kwin" "$E2E_TMP/kwin_wayland" || e2e_fail "cannot copy $kwin"
    kwin="$E2E_TMP/kwin_wayland"
  fi
  echo "$kwin"
}

# Starts KWin, on the X server HOST_DISPLAY (none: on no display) with the further arguments
# (its backend), then waits for it and its Xwayland.
e2e_run_kwin() {
  export WAYLAND_DISPLAY=tarvik-wayland-0
  local host=$1 kwin
  shift
  kwin=$(e2e_kwin_binary) || exit 1
  # The screen locker would lock an idle session, and cover the window.
  mkdir -p "$XDG_CONFIG_HOME"
  printf '[Daemon]\nAutolock=false\nLockOnResume=false\n' >"$XDG_CONFIG_HOME/kscreenlockerrc"
  # KWin starts the program given after its options once its Xwayland runs, with that
  # display's DISPLAY and XAUTHORITY: it tells them to the test.
  local tell="sh -c 'printf \"%s\\n%s\\n\" \"\$DISPLAY\" \"\$XAUTHORITY\" >$E2E_TMP/kwin-display.new && mv $E2E_TMP/kwin-display.new $E2E_TMP/kwin-display'"
  env -u DISPLAY -u XAUTHORITY ${host:+DISPLAY="$host"} KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
    "$kwin" "$@" --xwayland --socket "$WAYLAND_DISPLAY" "$tell" >"$E2E_TMP/compositor.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_until 60 e2e_wayland_socket || e2e_fail "kwin_wayland did not start: $(tail -n 5 "$E2E_TMP/compositor.log")"
  e2e_wait_until 60 e2e_kwin_display ||
    e2e_fail "kwin_wayland's Xwayland did not start: $(tail -n 5 "$E2E_TMP/compositor.log")"
}

e2e_start_kwin() {
  e2e_run_kwin "" --virtual --width 1024 --height 768
}

e2e_start_host_x() {
  local fd_file="$E2E_TMP/host-displayfd"
  : >"$fd_file"
  Xvfb -displayfd 3 -screen 0 "$((1024 * $1))x$((768 * $1))x24" -nolisten tcp -noreset 3>"$fd_file" \
    >"$E2E_TMP/host-xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_until 30 grep -q '^[0-9][0-9]*$' "$fd_file" || e2e_fail "the host Xvfb did not start"
  E2E_HOST_DISPLAY=":$(head -n1 "$fd_file")"
}

e2e_start_mutter_nested() {
  export WAYLAND_DISPLAY=tarvik-wayland-0
  env -u XAUTHORITY DISPLAY="$E2E_HOST_DISPLAY" MUTTER_DEBUG_DUMMY_MODE_SPECS="$((1024 * $1))x$((768 * $1))" \
    MUTTER_DEBUG_DUMMY_MONITOR_SCALES="$1" mutter --nested --wayland --wayland-display="$WAYLAND_DISPLAY" \
    >"$E2E_TMP/compositor.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_until 60 e2e_wayland_socket || e2e_fail "mutter did not start: $(tail -n 5 "$E2E_TMP/compositor.log")"
  e2e_wait_until 60 e2e_mutter_display ||
    e2e_fail "mutter's Xwayland did not start: $(tail -n 5 "$E2E_TMP/compositor.log")"
}

e2e_start_kwin_nested() {
  # KWin 6 keeps each output's scale in kwinoutputconfig.json, as Plasma's display settings
  # write it, and on a first start writes one of its own with the scale 1 over --scale: the
  # output's scale is given there too. KWin 5 reads no such file.
  mkdir -p "$XDG_CONFIG_HOME"
  cat >"$XDG_CONFIG_HOME/kwinoutputconfig.json" <<JSON
[
  {"name": "outputs", "data": [{"connectorName": "X11-0", "scale": $1,
    "mode": {"width": $((1024 * $1)), "height": $((768 * $1)), "refreshRate": 60000}}]},
  {"name": "setups", "data": [{"lidClosed": false,
    "outputs": [{"enabled": true, "outputIndex": 0, "position": {"x": 0, "y": 0}, "priority": 0}]}]}
]
JSON
  e2e_run_kwin "$E2E_HOST_DISPLAY" --x11-display "$E2E_HOST_DISPLAY" --scale "$1" --width 1024 --height 768
}

e2e_host_picture() {
  DISPLAY=$E2E_HOST_DISPLAY import -window root "$1" 2>/dev/null || e2e_fail "cannot take a picture of the host X server"
}

e2e_window_picture() {
  local margin=${4:-0} box w h x y
  box=$(convert "$1" "$2" -compose difference -composite -threshold 10% -format '%@' info: 2>/dev/null) || return 1
  read -r w h x y <<<"$(echo "$box" | sed 's/[x+]/ /g')"
  ((w > 1 && h > 1)) || return 1
  x=$((x - margin)) y=$((y - margin))
  ((x < 0)) && x=0
  ((y < 0)) && y=0
  convert "$1" -crop "$((w + 2 * margin))x$((h + 2 * margin))+$x+$y" +repage "$3"
}

e2e_density() {
  /usr/bin/python3 "$E2E_DIR/density.py" "$@"
}

e2e_desktop_scheme() {
  if [[ "$1" == gnome ]]; then
    local value=default
    [[ "$2" == dark ]] && value=prefer-dark
    gsettings set org.gnome.desktop.interface color-scheme "$value" || e2e_fail "gsettings set color-scheme"
  else
    # What Plasma does when the user picks a scheme: its colours go into kdeglobals.
    local colors=BreezeLight kwriteconfig
    [[ "$2" == dark ]] && colors=BreezeDark
    [[ -f "/usr/share/color-schemes/$colors.colors" ]] || e2e_fail "no colour scheme $colors (package kde-style-breeze)"
    cp "/usr/share/color-schemes/$colors.colors" "$XDG_CONFIG_HOME/kdeglobals"
    kwriteconfig=$(command -v kwriteconfig6 kwriteconfig5 | head -n1)
    "${kwriteconfig:-kwriteconfig5}" --file kdeglobals --group General --key ColorScheme "$colors" ||
      e2e_fail "kwriteconfig cannot write kdeglobals"
  fi
}

# The desktop portal as a GNOME session runs it: xdg-desktop-portal with its GTK backend,
# activated on the test's session bus for the compositor's displays. Qt's GNOME title bar
# (the Adwaita plugin of Qt 6.8) takes the light or dark scheme from the portal's settings,
# which the backend reads from GNOME's own (gsettings). Fails where the portal is missing.
e2e_start_portal() {
  [[ -x /usr/libexec/xdg-desktop-portal ]] || e2e_fail "xdg-desktop-portal is missing (package xdg-desktop-portal)"
  dbus-update-activation-environment DISPLAY="$E2E_XWAYLAND_DISPLAY" XAUTHORITY="$E2E_XWAYLAND_AUTH" \
    WAYLAND_DISPLAY XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_CURRENT_DESKTOP=GNOME ||
    e2e_fail "cannot give the session bus the compositor's displays"
  portal_answers() {
    gdbus call --session --dest org.freedesktop.portal.Desktop --object-path /org/freedesktop/portal/desktop \
      --method org.freedesktop.portal.Settings.Read org.freedesktop.appearance color-scheme >/dev/null 2>&1
  }
  e2e_wait_until 60 portal_answers || e2e_fail "the desktop portal gives no colour scheme"
}

e2e_use_xwayland() {
  export DISPLAY=$E2E_XWAYLAND_DISPLAY
  if [[ -n "$E2E_XWAYLAND_AUTH" ]]; then export XAUTHORITY=$E2E_XWAYLAND_AUTH; else unset XAUTHORITY; fi
  e2e_wait_until 30 xdpyinfo >/dev/null 2>&1 || e2e_fail "Xwayland's $DISPLAY does not answer"
}

e2e_kwin_screenshot() {
  /usr/bin/python3 - "$1" <<'PY' || e2e_fail "KWin's screenshot interface gave no picture"
import os, subprocess, sys
from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION)
read_end, write_end = os.pipe()
fds = Gio.UnixFDList.new()
fds.append(write_end)
options = {"include-decoration": GLib.Variant("b", True), "include-cursor": GLib.Variant("b", False),
           "native-resolution": GLib.Variant("b", True)}
reply, _ = bus.call_with_unix_fd_list_sync(
    "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureActiveWindow",
    GLib.Variant("(a{sv}h)", (options, 0)), GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 30000, fds)
# The write end must be closed here, in the list's copy too, for the read to see its end.
os.close(write_end)
for fd in fds.steal_fds():
    os.close(fd)
meta = reply.unpack()[0]
width, height, stride = meta["width"], meta["height"], meta["stride"]
raw = b""
with os.fdopen(read_end, "rb") as pipe:
    while len(raw) < stride * height:
        chunk = pipe.read(stride * height - len(raw))
        if not chunk:
            break
        raw += chunk
rows = b"".join(raw[y * stride : y * stride + width * 4] for y in range(height))
# QImage's 32-bit formats hold each pixel as B, G, R, A bytes on a little-endian machine.
subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "bgra:-", sys.argv[1]],
               input=rows, check=True)
PY
}

# A Wayland session: Debian's sway, headless, as GNOME and KDE users meet a compositor
# (sway is a real one, and one that runs without a screen):
#
#   e2e_start_sway                # headless sway with Xwayland; exports WAYLAND_DISPLAY (the
#                                 # socket's absolute path) and SWAYSOCK. As root it runs
#                                 # as the user nobody (sway refuses root), in a process
#                                 # group that ends whole with the test
#   e2e_start_xwayland            # exports DISPLAY of sway's Xwayland, open to this user: the
#                                 # way of a program started in a GNOME or KDE Wayland session
#   e2e_sway_window PID           # the compositor's view of the window of process PID:
#                                 # "SHELL<TAB>APP_ID<TAB>CLASS<TAB>TITLE<TAB>FOCUSED";
#                                 # status 1 while it has none
#   e2e_wtype ARGS...             # keys from the compositor's virtual keyboard (wtype)
#   e2e_wl_copy TEXT              # TEXT as the Wayland clipboard's contents
#
# Sway's output goes to $E2E_TMP/sway.log.

E2E_SWAY_USER=
E2E_SWAY_DIR=
E2E_AS_SWAY_USER=()

# The command prefix that runs a program as the compositor's user (none: as this one). It
# execs the program, so that a process started with it in the background is the program.
e2e_sway_user_prefix() {
  E2E_AS_SWAY_USER=()
  [[ -n "$E2E_SWAY_USER" ]] &&
    E2E_AS_SWAY_USER=(setpriv --reuid="$E2E_SWAY_USER" --regid="$(id -g "$E2E_SWAY_USER")" --clear-groups)
}

e2e_sway_answers() {
  swaymsg -t get_version >/dev/null 2>&1
}

# Finds sway's sockets in its runtime folder.
e2e_sway_sockets() {
  local sockets
  sockets=("$E2E_SWAY_DIR"/sway-ipc.*.sock)
  [[ -S "${sockets[0]}" ]] || return 1
  export SWAYSOCK=${sockets[0]}
  sockets=("$E2E_SWAY_DIR"/wayland-[0-9])
  [[ -S "${sockets[0]}" ]] || return 1
  export WAYLAND_DISPLAY=${sockets[0]}
}

e2e_start_sway() {
  command -v sway >/dev/null || e2e_fail "sway is missing (package sway)"
  E2E_SWAY_DIR="$E2E_TMP/sway"
  mkdir -m 700 "$E2E_SWAY_DIR" || e2e_fail "cannot make $E2E_SWAY_DIR"
  # Sway's folder (its runtime folder and home) is its user's; the test's own folder only
  # lets it pass.
  chmod 711 "$E2E_TMP"
  printf '%s\n' 'xwayland enable' 'output HEADLESS-1 resolution 1024x768' >"$E2E_SWAY_DIR/config"
  if [[ "$(id -u)" -eq 0 ]]; then
    # Not as root: as the system's unprivileged user "nobody", which every Debian machine
    # has, so that no user is made for the test. Tests side by side may each run a sway as
    # nobody: each ends only its own sway's process group, Xwayland in it.
    E2E_SWAY_USER=nobody
    chown -R "$E2E_SWAY_USER:$(id -g "$E2E_SWAY_USER")" "$E2E_SWAY_DIR"
  fi
  # Nothing of the test's environment but what sway needs.
  e2e_sway_user_prefix
  setsid "${E2E_AS_SWAY_USER[@]}" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$E2E_SWAY_DIR" \
    XDG_RUNTIME_DIR="$E2E_SWAY_DIR" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman sway -c "$E2E_SWAY_DIR/config" >"$E2E_TMP/sway.log" 2>&1 &
  E2E_PIDS+=($!)
  E2E_GROUPS+=($!)
  e2e_wait_until 30 e2e_sway_sockets || e2e_fail "sway did not start: $(tail -n 5 "$E2E_TMP/sway.log")"
  e2e_wait_until 30 e2e_sway_answers || e2e_fail "sway does not answer on $SWAYSOCK"
}

e2e_start_xwayland() {
  local file="$E2E_SWAY_DIR/display"
  # Sway's children get the DISPLAY of its Xwayland (which starts with its first client).
  swaymsg exec "echo \"\$DISPLAY\" >$file.new && mv $file.new $file" >/dev/null || e2e_fail "swaymsg exec"
  e2e_wait_until 30 test -s "$file" || e2e_fail "sway gave its children no DISPLAY"
  DISPLAY=$(cat "$file")
  [[ -n "$DISPLAY" ]] || e2e_fail "sway runs without Xwayland"
  export DISPLAY
  if [[ -n "$E2E_SWAY_USER" ]]; then
    command -v xhost >/dev/null || e2e_fail "xhost is missing (package x11-xserver-utils)"
    e2e_sway_user_prefix
    e2e_wait_until 30 "${E2E_AS_SWAY_USER[@]}" env DISPLAY="$DISPLAY" xhost "+si:localuser:$(id -un)" \
      >/dev/null 2>&1 || e2e_fail "cannot open Xwayland's $DISPLAY to $(id -un)"
  fi
  e2e_wait_until 30 xdpyinfo >/dev/null 2>&1 || e2e_fail "Xwayland's $DISPLAY does not answer"
}

e2e_sway_window() {
  swaymsg -r -t get_tree 2>/dev/null | /usr/bin/python3 -c '
import json, sys

def walk(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from walk(child)

for node in walk(json.load(sys.stdin)):
    if node.get("pid") == int(sys.argv[1]) and node.get("type") in ("con", "floating_con"):
        x11 = node.get("window_properties") or {}
        fields = (node.get("shell"), node.get("app_id"), x11.get("class"), node.get("name"),
                  node.get("focused"))
        print("\t".join(str(v) for v in fields))
        sys.exit(0)
sys.exit(1)
' "$1"
}

e2e_wtype() {
  wtype "$@" || e2e_fail "wtype $*"
}

e2e_wl_copy() {
  # In the foreground, so that it is the test's to end; it serves the text until then.
  printf '%s' "$1" | wl-copy --foreground >"$E2E_TMP/wl-copy.log" 2>&1 &
  E2E_PIDS+=($!)
  local want=$1
  e2e_wl_holds() { [[ "$(wl-paste --no-newline 2>/dev/null)" == "$want" ]]; }
  e2e_wait_until 15 e2e_wl_holds || e2e_fail "the Wayland clipboard holds '$(wl-paste --no-newline 2>/dev/null)'"
}
