# SPDX-License-Identifier: MIT
"""Typing into the number entry on a real X server under a German locale: the key filter lets
in one comma, digits and minus signs only, and "Convert to . String" rewrites the entry in
point form. The result is read from the data file that "Save" writes."""

from harness.wait import equals, wait_until

ENTRY = "Enter a Number"


def test_key_filter_convert_and_save(start, app, x11):
    program = start(LC_ALL="de_DE.UTF-8")
    tree = app(program)
    x11.wait_ready(x11.wait_window("^Tarvik Demo$"))
    data = program.work / "PointCommaTest.TXT"

    # Typing, as a user does: a click into the entry, then keys. The second comma and the
    # letter are refused; everything else gets in.
    tree.click(ENTRY)
    x11.type("1,2,3a-")
    wait_until(equals(lambda: tree.text(ENTRY), "1,23-"), 15, "the entry after typing 1,2,3a-")
    tree.press("Convert to . String")
    wait_until(equals(lambda: tree.text(ENTRY), "1.23-"), 15, "the entry after converting")
    tree.press("Save")
    last_line = lambda: data.read_bytes().rstrip(b"\n").split(b"\n")[-1]
    wait_until(equals(last_line, b"1.23- , 1.23-\r"), 15,
               "data line after typing 1,2,3a- and converting")

    # Ctrl+V types the control code 22, which the filter refuses: nothing is pasted. The
    # digit typed after it shows that the keys before it have been handled.
    x11.set_clipboard("pasted")
    tree.click(ENTRY)
    x11.key("End", "ctrl+v")
    x11.type("5")
    wait_until(equals(lambda: tree.text(ENTRY), "1.23-5"), 15, "the entry after Ctrl+V and 5")

    tree.press("Exit")
    assert program.wait_exit(15) == 0, "exit code"
    program.expect_silent()
