# SPDX-License-Identifier: MIT
"""KDE Plasma's formats setting followed live: the [Formats] group of plasma-localerc written
with KDE's own config writer (which replaces the file by rename, as System Settings > Region &
Language does): kwriteconfig6 of Plasma 6 where it is installed, else Plasma 5's
kwriteconfig5. LC_NUMERIC wins over LANG; once it is deleted, LANG counts again; without the
file the environment's locale is in force. The program prints nothing."""

import shutil
from pathlib import Path

from harness.symbol import wait_symbol


def test_formats_followed_live(desktop, start, app, x11):
    writer = shutil.which("kwriteconfig6") or shutil.which("kwriteconfig5")
    assert writer, "kwriteconfig6 and kwriteconfig5 are missing " \
                   "(package libkf6config-bin or libkf5config-bin)"
    formats = lambda *args: desktop.run(writer, "--file", "plasma-localerc", "--group",
                                        "Formats", *args)
    rc = Path(desktop.env["XDG_CONFIG_HOME"]) / "plasma-localerc"
    program = start(LANG="en_US.UTF-8", XDG_CURRENT_DESKTOP="KDE")
    tree = app(program)
    x11.wait_ready(x11.wait_window("^Tarvik Demo$"))
    wait_symbol(tree, x11, ".", "at start (the environment's locale)")

    formats("--key", "LANG", "de_DE.UTF-8")
    assert rc.is_file(), f"{writer} wrote no {rc}"
    wait_symbol(tree, x11, ",", "[Formats] LANG=de_DE.UTF-8")
    formats("--key", "LC_NUMERIC", "en_US.UTF-8")
    wait_symbol(tree, x11, ".", "[Formats] LC_NUMERIC=en_US.UTF-8 beside LANG=de_DE.UTF-8")
    formats("--key", "LC_NUMERIC", "--delete")
    wait_symbol(tree, x11, ",", "LC_NUMERIC deleted, LANG=de_DE.UTF-8")
    rc.unlink()
    wait_symbol(tree, x11, ".", "plasma-localerc removed (the environment's en_US.UTF-8)")

    tree.press("Exit")
    assert program.wait_exit(15) == 0, "exit code"
    program.expect_silent()
