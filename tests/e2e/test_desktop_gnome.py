# SPDX-License-Identifier: MIT
"""GNOME's formats setting followed live, through the real services: the region key of
org.gnome.system.locale set with the gsettings client (as Settings > Region > Formats does)
reaches the running program over its own session bus and dconf, and each new value puts its
decimal symbol in force. An empty region means "as the language": locale.conf then names the
locale. The program prints nothing."""

from pathlib import Path

from harness.symbol import wait_symbol


def test_region_followed_live(desktop, start, app, x11):
    region = lambda value: desktop.run("gsettings", "set", "org.gnome.system.locale", "region",
                                       value)
    config = Path(desktop.env["XDG_CONFIG_HOME"])
    (config / "locale.conf").write_text("LC_NUMERIC=de_DE.UTF-8\n")
    program = start(LANG="en_US.UTF-8", XDG_CURRENT_DESKTOP="ubuntu:GNOME")
    tree = app(program)
    x11.wait_ready(x11.wait_window("^Tarvik Demo$"))
    wait_symbol(tree, x11, ".", "at start (the environment's locale)")

    for value, symbol, what in [
        ("de_DE.UTF-8", ",", "region de_DE.UTF-8"),
        ("en_US.UTF-8", ".", "region en_US.UTF-8"),
        ("", ",", "region empty (locale.conf names de_DE.UTF-8)"),
    ]:
        region(value)
        wait_symbol(tree, x11, symbol, what)

    tree.press("Exit")
    assert program.wait_exit(15) == 0, "exit code"
    program.expect_silent()
