#!/usr/bin/env python3
"""find-glyph.py SCREEN.rgb WIDTH HEIGHT GLYPH.rgb GLYPH-WIDTH GLYPH-HEIGHT

Exits 0 when the glyph's opaque pixels (all but the colour of its
bottom-left pixel) appear exactly, unmixed, somewhere in the screen crop;
1 when they do not. Raw 8-bit RGB files, as ImageMagick writes "rgb:-".
"""
import sys


def load(path, width, height):
    data = open(path, 'rb').read()
    assert len(data) == width * height * 3, (path, len(data))
    return [[data[(y * width + x) * 3:(y * width + x) * 3 + 3] for x in range(width)] for y in range(height)]


def main():
    sw, sh, gw, gh = (int(v) for v in (sys.argv[2], sys.argv[3], sys.argv[5], sys.argv[6]))
    screen, glyph = load(sys.argv[1], sw, sh), load(sys.argv[4], gw, gh)
    clear = glyph[gh - 1][0]
    opaque = [(x, y, glyph[y][x]) for y in range(gh) for x in range(gw) if glyph[y][x] != clear]
    for top in range(sh - gh + 1):
        for left in range(sw - gw + 1):
            if all(screen[top + y][left + x] == pixel for x, y, pixel in opaque):
                print("found at %d,%d" % (left, top))
                return 0
    return 1


if __name__ == '__main__':
    sys.exit(main())
