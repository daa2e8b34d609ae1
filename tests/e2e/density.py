# SPDX-License-Identifier: MIT
"""Measures how densely a window's text is drawn, in a picture of the window on a
compositor's output (for tests/e2e/desktop_scale.sh).

  density.py FILE SCALE

FILE holds the window and little else around it. Its face is the commonest colour of the window; the client area is the
face's extent, its last 381 x SCALE rows (the title bar, above, is the compositor's or
Qt's). Along each row of the client area, every step from the face to the ink (the
colour farthest from it: dark text on a light face, light on a dark one) is counted with the
half-tones between them: text drawn at the screen's density has edges one
screen pixel wide whatever the scale, while a picture drawn at 1x and enlarged by the
compositor has edges SCALE pixels wide or more.

Prints "width W edge E title T": the face's width in screen pixels, the mean width, in
screen pixels, of the half-toned glyph edges, and the median luminance (0 to 255) of the
title bar: a band of rows just above the client area, short of its ends, where the buttons
are (light title bars are bright, dark ones dim; the title's text hardly moves the median).
"""
import sys
from collections import Counter

from pixels import load  # the screenshot reader that the other pixel checks use


def near(a, b, tolerance):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def luminance(c):
    return (c[0] * 299 + c[1] * 587 + c[2] * 114) // 1000


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    width, height, at = load(sys.argv[1])
    scale = int(sys.argv[2])
    face = Counter(at(x, y) for y in range(height) for x in range(width)).most_common(1)[0][0]
    faced = [(x, y) for y in range(height) for x in range(width) if near(at(x, y), face, 3)]
    x0, x1 = min(x for x, _ in faced), max(x for x, _ in faced)
    y1 = max(y for _, y in faced)
    y0 = max(0, y1 - 381 * scale + 1)

    # The ink is what lies farthest from the face: dark text on a light face, or light on dark.
    face_l = luminance(face)
    lums = [luminance(at(x, y)) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)]
    ink_l = max(lums, key=lambda l: abs(l - face_l))
    span = face_l - ink_l
    if abs(span) < 64:
        sys.exit(f"no text stands out from the face {tuple(face)}")
    row_width = x1 - x0 + 1
    edges = []
    for r in range(y1 - y0 + 1):
        # How far each pixel lies from the face towards the ink, 0 to 1.
        row = [(face_l - l) / span for l in lums[r * row_width:(r + 1) * row_width]]
        x = 0
        while x < len(row) - 1:
            if abs(row[x]) * abs(span) > 8:
                x += 1
                continue
            j = x + 1
            while j < len(row) and 0.15 < row[j] < 0.85:
                j += 1
            if j < len(row) and row[j] >= 0.85 and j - x - 1 > 0:
                edges.append(j - x - 1)
            x = max(j, x + 1)
    if len(edges) < 50:
        sys.exit(f"too few glyph edges ({len(edges)}) in the client area at {x0},{y0}")
    band = sorted(
        luminance(at(x, y))
        for y in range(max(0, y0 - 14 * scale), max(0, y0 - 4 * scale))
        for x in range(x0 + 48 * scale, x1 - 48 * scale)
    )
    title = band[len(band) // 2] if band else -1
    print(f"width {x1 - x0 + 1} edge {sum(edges) / len(edges):.2f} title {title}")


if __name__ == "__main__":
    main()
