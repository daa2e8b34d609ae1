# SPDX-License-Identifier: MIT
"""The main window on a real X server: placement and size of the frame, its names and icon,
the fonts it loads, and the keyboard focus on "Read" at start. Nothing is written on standard
output or error."""

import glob
import os
import subprocess
from pathlib import Path

from harness.wait import reads, wait_until

TITLE = "^Tarvik Demo$"
# The window as it opens on a bare X session: no session bus, no accessibility bus.
BUSES = False


def icon_pictures(prop):
    """The pictures of an _NET_WM_ICON value as xprop prints it: {(width, height): pixels}."""
    words = [int(w) for w in prop.replace(",", " ").split()]
    icons = {}
    while words:
        width, height = words[0], words[1]
        icons[(width, height)] = words[2:2 + width * height]
        words = words[2 + width * height:]
    return icons


def argb_of(png):
    rgba = subprocess.run(["convert", str(png), "-depth", "8", "RGBA:-"], check=True,
                          capture_output=True).stdout
    return [(rgba[i + 3] << 24) | (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]
            for i in range(0, len(rgba), 4)]


def test_window_names_icon_fonts_and_first_focus(start, x11):
    program = start(LC_ALL="C.UTF-8")
    win = x11.wait_window(TITLE)

    # The client area is 286 by 381 and openbox's frame goes around it, centred on the 1024
    # by 768 screen. The window is placed once the frame's extents are known: wait for it.
    def sizes():
        client, frame = x11.geometry(win), x11.geometry(x11.frame(win))
        return client[2:], frame

    def centred(seen):
        (width, height), (fx, fy, fw, fh) = seen
        return ((width, height) == (286, 381) and fw > width and fh > height
                and (fx, fy) == ((1024 - fw) // 2, (768 - fh) // 2))

    wait_until(reads(sizes, centred), 15,
               "a 286x381 client in a frame centred on the screen (client size, frame x y w h)")

    assert x11.prop(win, "WM_NAME") == '"Tarvik Demo"', "WM_NAME"
    assert x11.prop(win, "WM_ICON_NAME") == '"Tarvik Demo Program"', "WM_ICON_NAME"
    assert x11.prop(win, "_NET_WM_ICON_NAME") == '"Tarvik Demo Program"', "_NET_WM_ICON_NAME"
    assert x11.prop(win, "WM_CLASS") == '"TarvikProject", "TarvikProject"', "WM_CLASS"

    # The desktop entry it belongs to, by the name of the entry that the build made: what
    # GNOME Shell (_GTK_APPLICATION_ID) and KWin (_KDE_NET_WM_DESKTOP_FILE) match it to.
    entries = glob.glob(os.path.join(os.environ["TARVIK_BUILD_DIR"], "packaging", "*.desktop"))
    assert len(entries) == 1, f"no single desktop entry in the build: {entries}"
    app_id = f'"{Path(entries[0]).stem}"'
    assert x11.prop(win, "_GTK_APPLICATION_ID") == app_id, "_GTK_APPLICATION_ID"
    assert x11.prop(win, "_KDE_NET_WM_DESKTOP_FILE") == app_id, "_KDE_NET_WM_DESKTOP_FILE"

    # A minimise box and no maximise box, asked of the window manager through the Motif
    # hints: functions and decorations both hold "minimise" and lack "maximise". (openbox
    # draws its maximise button whatever the hints say; others honour them.)
    flags, functions, decorations = (int(v, 0) for v in
                                     x11.prop(win, "_MOTIF_WM_HINTS").split(", ")[:3])
    assert flags & 3 == 3, f"Motif hints without functions and decorations: {flags}"
    assert functions & 0x08 and not functions & 0x10, f"Motif functions: {functions:#x}"
    assert decorations & 0x20 and not decorations & 0x40, f"Motif decorations: {decorations:#x}"

    # The window manager's icon: the pictures installed for the desktop, at each size.
    out = x11.run("xprop", "-id", win, "-notype", "32c", "_NET_WM_ICON")
    icons = icon_pictures(out.split("=", 1)[1])
    assert sorted(icons) == [(32, 32), (64, 64), (128, 128)], "_NET_WM_ICON's sizes"
    icon_dir = Path(os.environ["TARVIK_SOURCE_DIR"]) / "data" / "icons"
    for (size, _), pixels in sorted(icons.items()):
        assert pixels == argb_of(icon_dir / f"tarvik-{size}.png"), \
            f"_NET_WM_ICON: the {size} pixel picture differs from the installed one"

    x11.wait_ready(win)
    # The window loads the fonts it shows and no other: the font files mapped into the
    # program are those fontconfig gives for "Arial" and bold "Arial".
    expected = {x11.run("fc-match", "-f", "%{file}", "Arial"),
                x11.run("fc-match", "-f", "%{file}", "Arial:bold")}
    fonts = (".ttf", ".otf", ".ttc", ".pfb", ".pcf", ".pcf.gz")
    mapped = {line.split()[5] for line in Path(f"/proc/{program.pid}/maps").read_text().splitlines()
              if len(line.split()) >= 6 and line.split()[5].endswith(fonts)}
    assert mapped == expected, "font files mapped at start"

    # Focus starts on "Read": one Tab moves it to "Exit", and Space presses that.
    x11.key("Tab", "space")
    assert program.wait_exit(15) == 0, "exit code after Tab and Space"
    program.expect_silent()
