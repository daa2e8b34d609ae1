# SPDX-License-Identifier: MIT
"""The real program in a folder deeper than a path can name (PATH_MAX): Save refuses an entry
that would read back as a comment, with an error box that says why, and leaves the file as it
was; a plain entry saves; and Open File hands the viewer a name it can open, which the
recording stand-in for xdg-open proves by reading the file through it."""

import os

from harness.wait import equals, wait_until

# Twenty-five folders of 200 characters: more than 5000 bytes from the root.
FOLDERS = ["d" * 200] * 25
OLD = b"; my notes\r\n7 , 7\r\n"
SAVED = (b"; Independend of the Decimal symbol in Windows, \r\n; we have always the correct file "
         b"format.\r\n; Two numbers, with a point as decimal symbol,\r\n; separated by a "
         b"comma.\r\n;  \r\n2 , 2\r\n")
ENTRY = "Enter a Number"


def deep_folder(work):
    """A descriptor of the deepest folder, reached one folder at a time."""
    fd = os.open(work, os.O_RDONLY | os.O_DIRECTORY)
    for name in FOLDERS:
        inner = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = inner
    return fd


def make_deep_folder(work):
    fd = os.open(work, os.O_RDONLY | os.O_DIRECTORY)
    for name in FOLDERS:
        os.mkdir(name, dir_fd=fd)
        inner = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = inner
    data = os.open("PointCommaTest.TXT", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd)
    os.write(data, OLD)
    os.close(data)
    os.close(fd)


def test_save_and_open_file_deeper_than_path_max(start, app, x11):
    program = start(prepare=make_deep_folder, folders=FOLDERS, LC_ALL="C.UTF-8",
                    xdg_open_also='{ cat -- "$1" || echo "cannot open"; } >>"$log" 2>&1\n')
    tree = app(program)
    x11.wait_ready(x11.wait_window("^Tarvik Demo$"))

    def contents():
        fd = deep_folder(program.work)
        try:
            data = os.open("PointCommaTest.TXT", os.O_RDONLY, dir_fd=fd)
            with os.fdopen(data, "rb") as file:
                return file.read()
        finally:
            os.close(fd)

    def expect_text(name, want, what):
        wait_until(equals(lambda: tree.text(name), want), 15, what)

    # ';' as the decimal symbol: the entry takes "1;5", and Save refuses it. Save gets a
    # real click: its press action returns only once the error box is closed.
    tree.click("User Value", "text")  # the box, not the label above it
    x11.type(";")
    expect_text("User Value", ";", "the user's decimal symbol")
    tree.click("User")
    tree.click(ENTRY)
    x11.type("1;5")
    expect_text(ENTRY, "1;5", "the entry under the symbol ';'")
    tree.click("Save")
    box = x11.wait_window("^Tarvik Demo Program$")
    message = "'1;5' cannot be saved: a data line with ';' reads back as a comment."
    wait_until(lambda: any(message in text for text in tree.texts()), 15,
               f"the error box saying {message!r}")
    x11.activate(box)
    x11.key("Return")
    wait_until(lambda: x11.find_window("^Tarvik Demo Program$") is None, 15,
               "the error box closed")
    assert contents() == OLD, "the file after the refused Save"

    # A plain entry saves at this depth.
    tree.click(ENTRY)
    x11.key("End", "BackSpace", "BackSpace", "BackSpace")
    x11.type("2")
    expect_text(ENTRY, "2", "the entry after typing 2")
    tree.press("Save")
    wait_until(equals(contents, SAVED), 15, "the file that Save wrote")

    # Open File: the stand-in gets one argument that opens the saved file.
    tree.press("Open File")
    log = program.xdg_open_log
    wait_until(lambda: log.exists() and "--" in log.read_text().splitlines(), 15,
               "xdg-open started")
    assert log.read_bytes() == b"./PointCommaTest.TXT\n" + SAVED + b"--\n", \
        "what xdg-open was handed and read"

    tree.press("Exit")
    assert program.wait_exit(15) == 0, "exit code"
    # Fontconfig of Debian 13 cannot resolve a path of its configuration below a working
    # folder deeper than PATH_MAX and says so on standard error: that library's lines may
    # stand there, nothing else.
    err = program.stderr_text().splitlines()
    if err and all(line.startswith("Fontconfig error: ") for line in err):
        program.err.write_text("")
    program.expect_silent()
