# SPDX-License-Identifier: MIT
"""The program's windows on the private X server, and what a user does there: keys and
pointer clicks through XTEST (xdotool), window properties (xprop, xwininfo), the clipboard
(xclip)."""

import re
import subprocess

from .wait import wait_until


class X11:
    def __init__(self, desktop):
        self.desktop = desktop

    def run(self, *argv, check=True):
        return self.desktop.run(*argv, check=check)

    def find_window(self, title):
        """The first visible window of the program (WM_CLASS TarvikProject) whose name
        matches the anchored regular expression title; None when there is none."""
        for wid in self.run("xdotool", "search", "--onlyvisible", "--name", title,
                            check=False).split():
            if '"TarvikProject"' in self.run("xprop", "-id", wid, "WM_CLASS", check=False):
                return wid
        return None

    def wait_window(self, title, timeout=60):
        return wait_until(lambda: self.find_window(title), timeout,
                          f"a window matching {title!r}")

    def prop(self, wid, name):
        """A window property as xprop prints its value (after ' = ')."""
        out = self.run("xprop", "-id", wid, name, check=False)
        return out.split(" = ", 1)[1].strip() if " = " in out else ""

    def geometry(self, wid):
        """(x, y, width, height) of a window, x and y on the screen."""
        out = self.run("xwininfo", "-id", wid)
        field = lambda label: int(re.search(label + r":\s*(-?\d+)", out).group(1))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
                field("Width"), field("Height"))

    def frame(self, wid):
        """The window manager's frame of a client window: its parent."""
        out = self.run("xwininfo", "-id", wid, "-tree")
        return re.search(r"Parent window id: (0x[0-9a-f]+)", out).group(1)

    def root(self):
        return re.search(r"Window id: (0x[0-9a-f]+)", self.run("xwininfo", "-root")).group(1)

    def focused_on(self, wid):
        active = self.run("xdotool", "getactivewindow", check=False).strip()
        focus = self.run("xdotool", "getwindowfocus", check=False).strip()
        return bool(active and focus) and int(active) == int(focus) == int(wid, 0)

    def wait_ready(self, wid, timeout=60):
        """Waits until the window manager has framed the window, stopped moving it, and
        given it the focus (asking for it when it does not come on its own): keys sent
        earlier may land before the window manager knows the window."""
        root, last = self.root(), [None]

        def placed():
            frame = self.frame(wid)
            if int(frame, 16) == int(root, 16):
                return False
            now, last[0] = self.geometry(frame), last[0]
            settled = now == last[0]
            last[0] = now
            return settled

        wait_until(placed, timeout, f"window {wid} framed and placed")
        try:
            wait_until(lambda: self.focused_on(wid), 3, f"window {wid} focused")
        except AssertionError:
            self.activate(wid, timeout)

    def activate(self, wid, timeout=15):
        self.run("xdotool", "windowactivate", wid, check=False)
        wait_until(lambda: self.focused_on(wid), timeout, f"window {wid} holding the focus")

    def key(self, *keys):
        self.run("xdotool", "key", "--delay", "50", *keys)

    def type(self, text):
        self.run("xdotool", "type", "--delay", "60", text)

    def click(self, x, y, button=1):
        """A click at a place on the screen. The pointer goes away first: --sync waits for a
        move, and it may stand on the spot already."""
        self.run("xdotool", "mousemove", "--sync", "0", "0", "mousemove", "--sync", str(x),
                 str(y), "click", str(button))

    def screenshot(self):
        """The whole screen now, as a Picture."""
        ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                             env=self.desktop.env, check=True, capture_output=True,
                             timeout=30).stdout
        return Picture(ppm)

    def set_clipboard(self, text):
        subprocess.run(["xclip", "-selection", "clipboard"], input=text, text=True,
                       env=self.desktop.env, check=True, timeout=30)

    def clipboard(self):
        return self.run("xclip", "-o", "-selection", "clipboard", check=False)


class Picture:
    """A screenshot read as binary PPM, which is always red, green and blue."""

    def __init__(self, ppm):
        magic, width, height, _, self.data = ppm.split(maxsplit=4)
        assert magic == b"P6", "a screenshot that is no binary PPM"
        self.width, self.height = int(width), int(height)

    def pixel(self, x, y):
        """(r, g, b) at a place on the screen."""
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])
