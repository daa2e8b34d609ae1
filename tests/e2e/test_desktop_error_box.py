# SPDX-License-Identifier: MIT
"""A change of GNOME's formats setting while an error box is open takes effect in the box's
own event loop. Proof that the refresh runs while the box is still open: with the region
empty the refresh goes on to locale.conf, and a FIFO in its place lets a writer that waits for
it through as soon as the refresh opens it (without blocking; a FIFO is then passed over, and
the environment's locale is in force)."""

import os
from pathlib import Path

from harness.symbol import wait_symbol
from harness.wait import reads, wait_until

BOX = "^Tarvik Demo Program$"
FIRST = "First number read from file"


def test_region_change_while_the_error_box_is_open(desktop, start, app, x11):
    region = lambda value: desktop.run("gsettings", "set", "org.gnome.system.locale", "region",
                                       value)
    fifo = Path(desktop.env["XDG_CONFIG_HOME"]) / "locale.conf"
    os.mkfifo(fifo)
    program = start(LANG="en_US.UTF-8", XDG_CURRENT_DESKTOP="GNOME")
    tree = app(program)
    x11.wait_ready(x11.wait_window("^Tarvik Demo$"))
    region("de_DE.UTF-8")
    wait_symbol(tree, x11, ",", "region de_DE.UTF-8")

    # ADD on a read-back box holding no number: an "x" typed into it.
    # A real click: the press action returns only once the modal box is closed.
    tree.click(FIRST, "text")
    x11.type("x")
    wait_until(reads(lambda: tree.text(FIRST), lambda text: "x" in text), 15,
               "an x in the first read-back box")
    tree.click("ADD")
    box = x11.wait_window(BOX)

    opened = desktop.tmp / "fifo-opened"
    desktop.processes.start(["sh", "-c", 'exec 3>"$1" && : >"$2"', "sh", str(fifo), str(opened)])
    region("")
    wait_until(opened.exists, 30, "a refresh reading locale.conf while the error box was open")
    assert x11.find_window(BOX), "the error box closed before the refresh"

    x11.wait_ready(box)
    x11.key("Return")
    wait_until(lambda: x11.find_window(BOX) is None, 15, "the error box closed")
    wait_symbol(tree, x11, ".", "after the box: region empty, the environment's en_US.UTF-8", 10)

    tree.press("Exit")
    assert program.wait_exit(15) == 0, "exit code"
    program.expect_silent()
