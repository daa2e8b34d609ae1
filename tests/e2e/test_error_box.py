# SPDX-License-Identifier: MIT
"""An error escaping a handler on a real X server: ADD on a text that is no number shows the
error box captioned with the application's title; Ctrl+C in it puts caption, text and button
on the clipboard in the Windows layout; after OK the program goes on."""

from harness.wait import equals, wait_until

FIRST = "First number read from file"
EXPECTED = ("---------------------------\nTarvik Demo Program\n---------------------------\n"
            "'x<b>' is not a valid floating point value.\n---------------------------\nOK\n"
            "---------------------------\n")


def test_error_box_copies_and_closes(start, app, x11):
    program = start(LC_ALL="C.UTF-8")
    tree = app(program)
    win = x11.wait_window("^Tarvik Demo$")
    x11.wait_ready(win)

    tree.click(FIRST)
    x11.key("ctrl+a")
    x11.type("x<b>")
    wait_until(equals(lambda: tree.text(FIRST), "x<b>"), 15, "the first read-back box")
    # A real click: the press action returns only once the modal box is closed.
    tree.click("ADD")
    box = x11.wait_window("^Tarvik Demo Program$")
    assert box != win, "the error box is the main window"

    x11.wait_ready(box)
    x11.key("ctrl+c")
    wait_until(equals(x11.clipboard, EXPECTED), 15, "the error box's text on the clipboard")

    # OK closes the box; the main window takes presses again.
    x11.key("Return")
    wait_until(lambda: x11.find_window("^Tarvik Demo Program$") is None, 15,
               "the error box closed")
    tree.press("Exit")
    assert program.wait_exit(15) == 0, "exit code after the error"
    program.expect_silent()
