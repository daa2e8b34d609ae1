# SPDX-License-Identifier: MIT
"""Save, an edit of the file as an editor makes it, Read Back and ADD on a real X server under
a German locale; the boxes are read through their accessible text, and a text that is no
number shows the error box."""

from harness.wait import equals, wait_until

ENTRY, FIRST, SECOND, SUM = ("Enter a Number", "First number read from file",
                             "Second number read from file", "Sum")


def test_save_read_back_and_add(start, app, x11):
    program = start(LC_ALL="de_DE.UTF-8")
    tree = app(program)
    win = x11.wait_window("^Tarvik Demo$")
    x11.wait_ready(win)
    data = program.work / "PointCommaTest.TXT"

    def expect_text(name, want, what):
        wait_until(equals(lambda: tree.text(name), want), 15, what)

    tree.click(ENTRY)
    x11.type("1,25")
    expect_text(ENTRY, "1,25", "the entry after typing 1,25")
    tree.press("Convert to . String")
    expect_text(ENTRY, "1.25", "the entry after converting")
    tree.press("Save")
    wait_until(equals(lambda: data.stat().st_size, 184), 15, "file size for the entry 1.25")

    tree.press("Read Back")
    expect_text(FIRST, "1.25 ", "Edit2 after Read Back")
    expect_text(SECOND, " 1.25", "Edit3 after Read Back")
    tree.press("ADD")
    expect_text(SUM, "2,5", "the sum, written with the comma")

    # An editor's version of the file: LF line ends and a second data line, which wins.
    data.write_text("; comment\n1.5 , 2.25\n; another comment\n0.5 , 0.25\n")
    tree.press("Read Back")
    expect_text(FIRST, "0.5 ", "Edit2 from the last data line")
    expect_text(SECOND, " 0.25", "Edit3 from the last data line")
    tree.press("ADD")
    expect_text(SUM, "0,75", "the sum of both boxes")

    # A text that is no number: the error box, captioned with the application's title. A
    # real click on ADD: its press action returns only once the modal box is closed.
    tree.click(FIRST)
    x11.key("ctrl+a")
    x11.type("abc")
    expect_text(FIRST, "abc", "Edit2 after typing abc")
    tree.click("ADD")
    box = x11.wait_window("^Tarvik Demo Program$")
    message = "'abc' is not a valid floating point value."
    wait_until(lambda: any(message in text for text in tree.texts()), 15,
               f"the error box saying {message!r}")
    x11.activate(box)
    x11.key("Return")
    wait_until(lambda: x11.find_window("^Tarvik Demo Program$") is None, 15,
               "the error box closed")
    assert tree.text(SUM) == "0,75", "Edit4 keeps its text after the error"

    tree.press("Exit")
    assert program.wait_exit(15) == 0, "exit code"
    program.expect_silent()
