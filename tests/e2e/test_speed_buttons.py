# SPDX-License-Identifier: MIT
"""The speed buttons on a real X server, checked at pixels that only a correct layout gives:
each picture's black square where its button lies, the pressed button's checkered face, and
a click on a speed button moving the pressed state to it."""

from harness.wait import reads, wait_until

BLACK = (0, 0, 0)


def test_pictures_and_pressed_state(start, app, x11):
    # Under "C" the decimal symbol is the point: at start the point button is the pressed one.
    program = start(LC_ALL="C.UTF-8")
    tree = app(program)
    x11.wait_ready(x11.wait_window("^Tarvik Demo$"))
    # The buttons' top left corners on the screen (30 by 30), where the program places them.
    comma = tree.extents("comma")[:2]
    point = tree.extents("point")[:2]
    shot = [None]

    # A pressed button's face is checkered: two neighbouring pixels of the face, away from
    # the picture's black parts, differ; on a raised button they are both the button face.
    def state(corner):
        x, y = corner
        return "pressed" if shot[0].pixel(x + 5, y + 20) != shot[0].pixel(x + 6, y + 20) \
            else "raised"

    def states():
        shot[0] = x11.screenshot()
        return f"comma-{state(comma)} point-{state(point)}"

    def shows(want):
        return reads(states, lambda seen: seen == want)

    wait_until(shows("comma-raised point-pressed"), 15, "at start, the point button pressed")
    pixel = shot[0].pixel
    # The 9 by 9 black squares: the point's in rows 4-12, columns 8-16 of its 24 by 24
    # picture, the comma's in rows 3-11, columns 6-14 of its 22 by 27 picture; both pictures
    # touch the left edge of the face (2 pixels inside the button) and are centred vertically.
    assert pixel(point[0] + 14, point[1] + 11) == BLACK, "middle of the point's square"
    assert pixel(comma[0] + 12, comma[1] + 9) == BLACK, "middle of the comma's square"
    # Beside and below the squares no black.
    assert pixel(comma[0] + 24, comma[1] + 9) != BLACK, "comma's square too wide"
    assert pixel(point[0] + 14, point[1] + 20) != BLACK, "point's square too high"

    # A click on the comma button presses it and releases the point button.
    tree.click("comma")
    wait_until(shows("comma-pressed point-raised"), 15, "after clicking the comma")
    assert shot[0].pixel(comma[0] + 13, comma[1] + 10) == BLACK, "comma's square, pushed in"

    tree.press("Exit")
    assert program.wait_exit(15) == 0, "exit code"
    program.expect_silent()
