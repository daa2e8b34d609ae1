# The compositors that GNOME and KDE Plasma users run, headless, for end-to-end tests. Source
# it after lib.sh:
#
#   e2e_private_x11_dir "$@"      # first call of a script run as root: runs the script again
#                                 # in a mount namespace of its own, with a private
#                                 # /tmp/.X11-unix of mode 1777 (mutter's Xwayland refuses any
#                                 # other; the one of the machine may be 1755)
#   e2e_skip_unless CMD PACKAGE   # ends the test as skipped (exit 77) when CMD is missing
#   e2e_start_mutter              # GNOME's mutter, --headless --wayland on a 1024x768 virtual
#                                 # monitor, with its Xwayland; inside the session bus
#   e2e_start_kwin                # KDE's kwin_wayland --virtual --xwayland, 1024x768
#   e2e_use_xwayland              # exports DISPLAY (and XAUTHORITY) of the compositor's
#                                 # Xwayland, as a GNOME or KDE Wayland session gives them
#   e2e_kwin_screenshot FILE      # KWin's picture of its active window, frame included (PNG)
#
# Both compositors export WAYLAND_DISPLAY; their output goes to $E2E_TMP/compositor.log. What
# they start belongs to the test and ends with it.

E2E_SKIP=77
E2E_XWAYLAND_DISPLAY=
E2E_XWAYLAND_AUTH=

e2e_private_x11_dir() {
  [[ "$(id -u)" -eq 0 && -z "${E2E_PRIVATE_X11_DIR:-}" ]] || return 0
  command -v unshare >/dev/null || e2e_fail "unshare is missing (package util-linux)"
  E2E_PRIVATE_X11_DIR=1 exec unshare --mount --propagation private sh -c \
    'mount -t tmpfs -o mode=1777,size=1m tmpfs /tmp/.X11-unix && exec bash "$0" "$@"' "$0" "$@"
}

e2e_skip_unless() {
  command -v "$1" >/dev/null && return 0
  echo "SKIP: $1 is missing (package $2); the test needs it" >&2
  exit "$E2E_SKIP"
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

e2e_start_kwin() {
  export WAYLAND_DISPLAY=tarvik-wayland-0
  local kwin
  kwin=$(command -v kwin_wayland) || e2e_fail "kwin_wayland is missing (package kwin-wayland)"
  # The binary carries a file capability (CAP_SYS_RESOURCE), which a container may refuse to
  # grant ("Operation not permitted"); a copy without it runs all the same.
  if ! "$kwin" --version >/dev/null 2>&1; then
    cp "$kwin" "$E2E_TMP/kwin_wayland" || e2e_fail "cannot copy $kwin"
    kwin="$E2E_TMP/kwin_wayland"
  fi
  # KWin starts the program given after its options once its Xwayland runs, with that
  # display's DISPLAY and XAUTHORITY: it tells them to the test.
  local tell="sh -c 'printf \"%s\\n%s\\n\" \"\$DISPLAY\" \"\$XAUTHORITY\" >$E2E_TMP/kwin-display.new && mv $E2E_TMP/kwin-display.new $E2E_TMP/kwin-display'"
  env -u DISPLAY -u XAUTHORITY KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
    "$kwin" --virtual --xwayland --width 1024 --height 768 --socket "$WAYLAND_DISPLAY" "$tell" \
    >"$E2E_TMP/compositor.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_until 60 e2e_wayland_socket || e2e_fail "kwin_wayland did not start: $(tail -n 5 "$E2E_TMP/compositor.log")"
  e2e_wait_until 60 e2e_kwin_display ||
    e2e_fail "kwin_wayland's Xwayland did not start: $(tail -n 5 "$E2E_TMP/compositor.log")"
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
