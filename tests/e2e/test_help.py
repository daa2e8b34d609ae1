# SPDX-License-Identifier: MIT
""""Info" opens the help window with topic 100 beside the main window, which stays usable:
"Exit" still ends the program with code 0, and the help window goes with it."""

from harness.wait import wait_until

HELP = "^Tarvik Demo Program Help$"


def test_info_opens_help_beside_the_window(start, app, x11):
    program = start(LC_ALL="C.UTF-8")
    tree = app(program)
    win = x11.wait_window("^Tarvik Demo$")
    x11.wait_ready(win)

    tree.press("Info")
    help_window = x11.wait_window(HELP)
    assert help_window != win, "help shown in the main window"
    # No error box (captioned with the title) came up.
    assert x11.find_window("^Tarvik Demo Program$") is None, "error box after Info"
    # The help window is no dialog of the main window.
    assert x11.prop(help_window, "WM_TRANSIENT_FOR") == "", "WM_TRANSIENT_FOR of help"

    # The help window may cover the main window: bring the main window up, as a user would,
    # and click "Exit" there (a real click: a modal window would block it).
    x11.activate(win)
    tree.click("Exit")
    assert program.wait_exit(15) == 0, "exit code after Exit with help open"
    wait_until(lambda: x11.find_window(HELP) is None, 10, "help window gone with the program")
    program.expect_silent()
