# SPDX-License-Identifier: MIT
"""What can enter the boxes on a real X server, whatever the user or a file throws at them:
Ctrl+Backspace types a control code that the entry's filter refuses with one beep, and so is
a middle-clicked text that typing could not make; a pasted text with line breaks or a data
line too long for a box cannot change the data file's lines nor freeze the window; the
longest entry is saved and read back whole."""

import subprocess
from pathlib import Path

from harness.sound import Bells
from harness.wait import equals, reads, wait_until

ENTRY, FIRST, SECOND, USER = ("Enter a Number", "First number read from file",
                              "Second number read from file", "User Value")
BOUND = 32767


def test_what_enters_the_boxes(desktop, start, app, x11):
    bells = Bells(desktop)
    program = start(LC_ALL="C.UTF-8")
    tree = app(program)
    x11.wait_ready(x11.wait_window("^Tarvik Demo$"))
    data = program.work / "PointCommaTest.TXT"

    # The controls' middles, read once: a long paste keeps the window busy, and the clicks
    # then wait in the X server's queue behind it, as a user's do.
    def middle(name, role):
        x, y, width, height = tree.extents(name, role)
        return x + width // 2, y + height // 2

    at = {name: middle(name, "text") for name in (ENTRY, FIRST, SECOND, USER)}
    at.update({name: middle(name, "push_button") for name in ("Save", "Read Back")})
    click = lambda name: x11.click(*at[name])

    def middle_click(name, text):
        subprocess.run(["xclip", "-selection", "primary"], input=text.encode(), check=True,
                       env=desktop.env, timeout=30)
        x11.click(*at[name], button=2)

    def text_is(name, want, what, timeout=15):
        wait_until(equals(lambda: tree.text(name), want), timeout, what)

    def saved_line(timeout=120):
        """The data line that Save writes for the entry as it stands."""
        data.unlink(missing_ok=True)
        click("Save")
        wait_until(lambda: data.exists() and data.stat().st_size > 0, timeout, "Save's file")
        return data.read_bytes().rstrip(b"\n").split(b"\n")[-1]

    def refused_letter():
        """A known bell: a letter that the entry refuses, with one beep. The digit after it
        shows that the program has handled the letter; then it goes again."""
        before = tree.text(ENTRY)
        click(ENTRY)
        x11.key("End")
        x11.type("a9")
        text_is(ENTRY, before + "9", "the entry after a refused letter and a 9")
        x11.key("BackSpace")
        text_is(ENTRY, before, "the entry after taking the 9 away")

    # Ctrl+Backspace: refused, one beep, the entry unchanged (no word deleted).
    click(ENTRY)
    x11.type("12")
    text_is(ENTRY, "12", "the entry after typing 12")
    assert bells.count() == 0, "a bell before Ctrl+Backspace"
    x11.key("ctrl+BackSpace")
    bells.expect(1, "Ctrl+Backspace", refused_letter)
    assert saved_line() == b"12 , 12\r", "the entry after Ctrl+Backspace"

    # A spreadsheet cell on the primary selection, middle-clicked into the emptied entry: the
    # line end stays out, and so do the lines after it.
    click(ENTRY)
    x11.key("End", "BackSpace", "BackSpace")
    text_is(ENTRY, "", "the entry emptied")
    middle_click(ENTRY, "12.5\r\n; x\r\n9 , 8\n")
    text_is(ENTRY, "12.5", "the entry after a middle-click paste")
    assert saved_line() == b"12.5 , 12.5\r", "the data line after a middle-click paste"
    assert data.read_bytes().count(b"\n") == 6, "lines in the file"

    # A data line of two numbers, middle-clicked into the entry: typed, its comma would be
    # refused, so the whole text is, with one beep, and the entry keeps what it held.
    # (Saved, it would have made a data line that reads back as a comment.)
    middle_click(ENTRY, "1,5;2,5")
    bells.expect(3, "the refused middle click", refused_letter)
    assert saved_line() == b"12.5 , 12.5\r", "the data line after a refused middle click"

    # The same into the other boxes: each holds the first line only.
    for name in (USER, FIRST, SECOND):
        click(name)
        x11.key("ctrl+a", "BackSpace")
        text_is(name, "", f"{name} emptied")
        middle_click(name, "1.5\r\n; x")
        text_is(name, "1.5", f"{name} after a middle-click paste")

    # A data line whose first field is one character longer than a box can hold: the error
    # box, and neither box changes. The last data line is 64 KiB long.
    data.write_bytes(b"; a comment\r\n" + b"7" * (BOUND + 1) + b" , 2\r\n")
    click("Read Back")
    box = x11.wait_window("^Tarvik Demo Program$")
    wait_until(lambda: any("Line too long." in text.splitlines() for text in tree.texts()), 15,
               "the error box saying Line too long.")
    x11.activate(box)
    x11.key("Return")
    wait_until(lambda: x11.find_window("^Tarvik Demo Program$") is None, 15,
               "the error box closed")
    assert tree.text(FIRST) == "1.5", "Edit2 after a line too long"
    assert tree.text(SECOND) == "1.5", "Edit3 after a line too long"

    # A field of exactly the bound goes in whole and costs little: the growth of the
    # program's peak memory over this step alone (the error box before it loads what a first
    # message box needs, such as the default font).
    data.write_bytes(b"7" * BOUND + b",2\r\n")

    def peak_kib():
        status = Path(f"/proc/{program.pid}/status").read_text()
        return int(next(line.split()[1] for line in status.splitlines()
                        if line.startswith("VmHWM:")))

    before = peak_kib()
    click("Read Back")
    wait_until(reads(lambda: len(tree.text(FIRST)), lambda n: n == BOUND), 30,
               "length of Edit2 after a field of the bound's length")
    assert tree.text(SECOND) == "2", "Edit3 beside a field of the bound's length"
    growth = peak_kib() - before
    assert growth < 65536, f"peak memory grew by {growth} KiB"

    # The longest entry reads back whole: the entry stops one short of the bound, since each
    # field of the data line is the entry with a blank beside it. A longer paste is cut there.
    click(ENTRY)
    x11.key("End", "shift+Home", "BackSpace")
    text_is(ENTRY, "", "the entry emptied")
    middle_click(ENTRY, "8" * (BOUND + 100))
    digits = "8" * (BOUND - 1)
    line = saved_line()
    assert line == f"{digits} , {digits}\r".encode(), \
        f"the data line of the longest entry: {len(line)} bytes"
    click("Read Back")
    text_is(FIRST, digits + " ", "Edit2 after reading back the longest entry", 30)
    text_is(SECOND, " " + digits, "Edit3 after reading back the longest entry", 30)

    tree.press("Exit")
    assert program.wait_exit(15) == 0, "exit code"
    program.expect_silent()
