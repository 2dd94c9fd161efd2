#!/usr/bin/env python3
"""Draws the browser's glyphs as 16-colour bitmaps into res/glyphs/.

Folders are 16 by 15, drives 16 by 11, each also at twice the size for dense
screens (NAME@2x.bmp, see glyph2x.py). The bottom-left pixel of each carries
the colour that is drawn transparent. The files are committed; run this by
hand after a change (python3 only).
"""
import os
import struct

from glyph2x import doubled

# The standard 16-colour palette, in the order of its indices.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
# '.' is the transparent colour, a fuchsia no glyph uses.
INK = {'k': 0, 'm': 1, 'e': 2, 'o': 3, 'n': 4, 't': 6, 's': 7, 'g': 8,
       'r': 9, 'l': 10, 'y': 11, 'b': 12, '.': 13, 'a': 14, 'w': 15}

GLYPHS = {
    'closedfolder': """
................
................
..kkkkk.........
.kyyyyyk........
kyyyyyyykkkkkkk.
kywwwwwwwwwwwwk.
kyyyyyyyyyyyyok.
kyyyyyyyyyyyyok.
kyyyyyyyyyyyyok.
kyyyyyyyyyyyyok.
kyyyyyyyyyyyyok.
kyyyyyyyyyyyyok.
koooooooooooook.
kkkkkkkkkkkkkkk.
................
""",
    'openfolder': """
................
..kkkkk.........
.kyyyyyk........
kyyyyyyykkkkkk..
kyoooooooooooyk.
kyokkkkkkkkkkkkk
kyokyyyyyyyyyyyk
kykyyyyyyyyyyyk.
kykyyyyyyyyyyyk.
kkyyyyyyyyyyyk..
kkyyyyyyyyyyyk..
kyyyyyyyyyyyk...
kkkkkkkkkkkkk...
................
................
""",
    'currentfolder': """
................
..kkkkk.........
.kwwwwwk........
kwwwwwwwkkkkkk..
kwsssssssssssyk.
kwskkkkkkkkkkkkk
kwskwwwwwwwwwwwk
kwkwwwwwwwwwwwk.
kwkwwwwwwwwwwwk.
kkwwwwwwwwwwwk..
kkwwwwwwwwwwwk..
kwwwwwwwwwwwk...
kkkkkkkkkkkkk...
................
................
""",
    'hard': """
................
................
..kkkkkkkkkkkk..
.kwwwwwwwwwwwsk.
kwssssssssssssgk
kssssssssssslsgk
kggggggggggggggk
.kkkkkkkkkkkkkk.
................
................
................
""",
    'floppy': """
................
...kkkkkkkkkk...
..kssssssssssk..
..kssssssssssk..
..ksskkkkkkssk..
..ksskkkkkkssk..
..kssssssssssk..
..ksgggggggssk..
..kkkkkkkkkkkk..
................
................
""",
    'network': """
................
..kkkkkkkkkkkk..
.kwwwwwwwwwwwsk.
kwsssssssssssgk.
kggggggggggggggk
.kkkkkkkkkkkkkk.
.......kk.......
.......kk.......
..kkkkkkkkkkkk..
................
................
""",
    'cdrom': """
................
.....kkkkkk.....
...kkaawwssskk..
..kaawwwwsssssk.
..kaawwkkwsssak.
..ksswwkkwwaaak.
..ksssswwwwaak..
...kksssswaakk..
.....kkkkkk.....
................
................
""",
    'ram': """
................
................
.kkkkkkkkkkkkkk.
.keeeeeeeeeeeek.
.kekkekkekkekek.
.keeeeeeeeeeeek.
.kkkkkkkkkkkkkk.
..k.k.k.k.k.k...
................
................
................
""",
}

HEIGHTS = {'closedfolder': 15, 'openfolder': 15, 'currentfolder': 15}


def rows_of(name, art):
    rows = [row.replace(' ', '.') for row in art.strip('\n').split('\n')]
    height = HEIGHTS.get(name, 11)
    assert len(rows) == height, (name, len(rows))
    for row in rows:
        assert len(row) == 16, (name, row)
    assert rows[-1][0] == '.', name  # bottom-left pixel: transparent
    return rows


def bitmap(rows):
    width, height = len(rows[0]), len(rows)
    stride = width // 2  # 16 or 32 pixels at 4 bits: a multiple of 4 bytes
    pixels = bytearray()
    for row in reversed(rows):  # stored bottom-up
        for x in range(0, width, 2):
            pixels.append(INK[row[x]] << 4 | INK[row[x + 1]])
    palette = b''.join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 4, 0, stride * height, 0, 0, 16, 0)
    offset = 14 + len(header) + len(palette)
    size = offset + len(pixels)
    return b'BM' + struct.pack('<IHHI', size, 0, 0, offset) + header + palette + bytes(pixels)


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'glyphs')
    os.makedirs(folder, exist_ok=True)
    for name, art in GLYPHS.items():
        rows = rows_of(name, art)
        with open(os.path.join(folder, name + '.bmp'), 'wb') as out:
            out.write(bitmap(rows))
        with open(os.path.join(folder, name + '@2x.bmp'), 'wb') as out:
            out.write(bitmap(doubled(rows, 'k', '.')))


if __name__ == '__main__':
    main()
