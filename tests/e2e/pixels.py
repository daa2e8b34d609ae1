# SPDX-License-Identifier: MIT
"""Measures on a screenshot, for the colour and picture tests (tests/e2e/lib/colours.sh).

  pixels.py contrast FILE X Y W H
      The highest contrast ratio (1 to 21) of any pixel in the box against the box's most
      common colour, its background: the contrast of the text drawn there.
  pixels.py background FILE
      The picture's most common colour, as R,G,B.
  pixels.py edges FILE X Y W H R,G,B
      The contrast ratio of each edge of the control in the box (the middle pixel of its
      top, bottom, left and right outermost lines) against the face R,G,B around it or
      within it, and how many of them reach 3:1: "top T bottom B left L right R showing N".
  pixels.py picture FILE X Y SIZE SCALE LEFT TOP RIGHT BOTTOM
      Checks the picture of a raised speed button whose top-left corner is at X Y of the
      screenshot (a fraction where the scale puts it between pixels), SIZE pixels square at
      the scale of 1, drawn at SCALE: inside its 2-pixel frame every pixel is the face's
      colour, the ink's, or a blend of the two; ink lies only within the picture's black
      LEFT TOP RIGHT BOTTOM (pixels of the button at the scale of 1, inclusive) grown by a
      screen pixel of smoothing; no solid ink pixel has face on three sides. Prints "face R,G,B ink R,G,B smoothed N", or the first
      fault and exits 1.

The picture is read through ImageMagick's convert, as binary PPM.
"""
import collections
import math
import subprocess
import sys


def load(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:]

    def at(x, y):
        i = (y * width + x) * 3
        return tuple(pixels[i:i + 3])

    return width, height, at


def luminance(c):
    def channel(v):
        s = v / 255
        return s / 12.92 if s <= 0.03928 else ((s + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in c)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def cmd_contrast(path, x, y, w, h):
    _, _, at = load(path)
    box = [at(i, j) for j in range(y, y + h) for i in range(x, x + w)]
    background = collections.Counter(box).most_common(1)[0][0]
    print("%.2f" % max(contrast(p, background) for p in box))


def cmd_background(path):
    width, height, at = load(path)
    common = collections.Counter(at(x, y) for y in range(height) for x in range(width)).most_common(1)[0][0]
    print("%d,%d,%d" % common)


def cmd_edges(path, x, y, w, h, face):
    _, _, at = load(path)
    sides = (("top", at(x + w // 2, y)), ("bottom", at(x + w // 2, y + h - 1)),
             ("left", at(x, y + h // 2)), ("right", at(x + w - 1, y + h // 2)))
    ratios = [(name, contrast(pixel, face)) for name, pixel in sides]
    print(" ".join("%s %.2f" % r for r in ratios), "showing %d" % sum(r >= 3 for _, r in ratios))


def share(pixel, face, ink):
    """How far from face towards ink the pixel lies, or None off the line between them."""
    d = [i - f for f, i in zip(face, ink)]
    norm = sum(v * v for v in d)
    t = sum((p - f) * v for p, f, v in zip(pixel, face, d)) / norm
    t = min(1.0, max(0.0, t))
    off = sum(abs(f + t * v - p) for p, f, v in zip(pixel, face, d))
    return t if off <= 9 else None


def cmd_picture(path, x0, y0, size, scale, left, top, right, bottom):
    _, _, at = load(path)
    # X Y may fall between two screen pixels at a fractional scale.
    # The frame's lines, a pixel and a half wide at 1.5, may reach a screen pixel further.
    first = math.ceil(x0 + 2 * scale) + 1
    last = math.floor(x0 + (size - 2) * scale) - 1  # exclusive
    first_y = math.ceil(y0 + 2 * scale) + 1
    last_y = math.floor(y0 + (size - 2) * scale) - 1
    face_pixels = [at(x, y) for y in range(first_y, last_y) for x in range(first, last)]
    counts = collections.Counter(face_pixels).most_common(2)
    face = counts[0][0]
    # The ink: the pixel farthest from the face, at the square's middle.
    ink = at(int(x0 + (left + 4.5) * scale), int(y0 + (top + 4.5) * scale))
    bounds = (math.floor(x0 + left * scale) - 1, math.floor(y0 + top * scale) - 1,
              math.ceil(x0 + (right + 1) * scale) + 1, math.ceil(y0 + (bottom + 1) * scale) + 1)
    smoothed = 0
    for y in range(first_y, last_y):
        for x in range(first, last):
            p = at(x, y)
            t = share(p, face, ink) if face != ink else None
            if t is None:
                print("at %d,%d the colour %s is neither the face %s nor the ink %s nor a blend"
                      % (x, y, p, face, ink))
                sys.exit(1)
            if t > 0.1 and not (bounds[0] <= x < bounds[2] and bounds[1] <= y < bounds[3]):
                print("ink at %d,%d outside the picture's shape %s" % (x, y, bounds))
                sys.exit(1)
            if 0.1 < t < 0.9:
                smoothed += 1
    # A solid ink pixel with face on three sides sticks out of the shape: a stray dot, or
    # the end of a stray line.
    for y in range(first_y + 1, last_y - 1):
        for x in range(first + 1, last - 1):
            if share(at(x, y), face, ink) < 0.9:
                continue
            bare = sum(share(at(x + dx, y + dy), face, ink) < 0.1
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            if bare >= 3:
                print("a stray ink pixel at %d,%d" % (x, y))
                sys.exit(1)
    print("face %d,%d,%d ink %d,%d,%d smoothed %d" % (face + ink + (smoothed,)))


def main():
    if len(sys.argv) == 7 and sys.argv[1] == "contrast":
        cmd_contrast(sys.argv[2], *map(int, sys.argv[3:7]))
    elif len(sys.argv) == 8 and sys.argv[1] == "edges":
        cmd_edges(sys.argv[2], *map(int, sys.argv[3:7]), tuple(map(int, sys.argv[7].split(","))))
    elif len(sys.argv) == 3 and sys.argv[1] == "background":
        cmd_background(sys.argv[2])
    elif len(sys.argv) == 11 and sys.argv[1] == "picture":
        cmd_picture(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]), float(sys.argv[6]),
                    *map(int, sys.argv[7:11]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
