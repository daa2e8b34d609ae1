# SPDX-License-Identifier: MIT
"""The speed buttons' pictures on screens of another scale (QT_SCALE_FACTOR 1.5 and 2): the
comma and the point drawn as their shapes, the square dots solid, the comma's tail with
smoothed edges, and nothing but the face, the ink and their blends inside the buttons: no
stray line or dot, no ink outside the picture's black."""

import re
import subprocess
import sys
from pathlib import Path

import pytest

from harness.wait import reads, wait_until

PIXELS = Path(__file__).with_name("pixels.py")


@pytest.mark.parametrize("scale", ["1.5", "2"])
def test_speed_button_pictures_at_scale(scale, desktop, start, app, x11):
    # Under "C" the decimal symbol is the point: at start the comma button is raised.
    program = start(LC_ALL="C.UTF-8", QT_SCALE_FACTOR=scale)
    tree = app(program)
    win = x11.wait_window("^Tarvik Demo$")
    x11.wait_ready(win)
    factor = float(scale)
    shot = desktop.tmp / f"shot-{scale}.png"
    # The buttons' places in the window, in the program's pixels of the scale of 1 (as Qt
    # tells them), and where the scale puts them on the screen (between pixels, maybe).
    window = tree.window_place()
    comma, point = ((x - window[0], y - window[1], width, height)
                    for x, y, width, height in (tree.extents("comma"), tree.extents("point")))
    assert comma[:2] == (19, 94), f"the comma button's place in the window: {comma}"

    def picture(place, left, top, right, bottom):
        """pixels.py's check of a raised button's picture, whose black lies in the columns
        left-right and rows top-bottom of the button: (passed, what it printed)."""
        x11.run("import", "-window", win, str(shot))
        run = subprocess.run([sys.executable, str(PIXELS), "picture", str(shot),
                              str(place[0] * factor), str(place[1] * factor), "30", scale,
                              str(left), str(top), str(right), str(bottom)],
                             capture_output=True, text=True, timeout=60)
        return run.returncode == 0, (run.stdout + run.stderr).strip()

    # The comma's black: columns 8-16, rows 5-27 of the button; the point's: 10-18, 7-15.
    passed, got = picture(comma, 8, 5, 16, 27)
    assert passed, f"the picture of the comma at {scale}: {got}"
    smoothed = re.search(r"smoothed (\d+)", got)
    assert smoothed and int(smoothed.group(1)) >= 8, \
        f"the comma at {scale}: its tail has no smoothed edge ({got})"
    assert "ink 0,0,0 " in got, f"the comma at {scale}: {got}"

    # A real click on the comma, where the scale draws it, raises the point.
    wx, wy, _, _ = x11.geometry(win)
    x11.click(int(wx + (comma[0] + comma[2] / 2) * factor),
              int(wy + (comma[1] + comma[3] / 2) * factor))
    passed, got = wait_until(reads(lambda: picture(point, 10, 7, 18, 15), lambda r: r[0]), 15,
                             f"the point at {scale} raised, its picture whole")
    assert "ink 0,0,0 " in got, f"the point at {scale}: {got}"

    tree.press("Exit")
    assert program.wait_exit(15) == 0, f"exit code at {scale}"
    program.expect_silent()
