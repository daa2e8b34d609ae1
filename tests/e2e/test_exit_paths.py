# SPDX-License-Identifier: MIT
""""Exit" and Alt+F4 (the window manager's close) end the program with code 0 and no
output."""

from harness.wait import wait_until

TITLE = "^Tarvik Demo$"


def test_exit_button(start, app, x11):
    program = start(LC_ALL="C.UTF-8")
    x11.wait_ready(x11.wait_window(TITLE))
    app(program).press("Exit")
    assert program.wait_exit(15) == 0, "exit code after Exit"
    program.expect_silent()
    assert x11.find_window(TITLE) is None, "window after Exit"


def test_alt_f4(start, x11):
    program = start(LC_ALL="C.UTF-8")
    x11.wait_ready(x11.wait_window(TITLE))

    # On a loaded machine openbox now and then drops the first Alt+F4 after a window was
    # mapped (seen although the window was framed, active and focused); the window
    # manager's part is not under test, so the keys go again while the program runs on.
    def ended_after_alt_f4():
        x11.key("alt+F4")
        try:
            return wait_until(program.ended, 5, "the program's end after Alt+F4")
        except AssertionError:
            return False

    wait_until(ended_after_alt_f4, 30, "Alt+F4 ending the program")
    assert program.wait_exit(15) == 0, "exit code after Alt+F4"
    program.expect_silent()
