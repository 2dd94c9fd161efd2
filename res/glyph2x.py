"""The 2x drawing of a glyph drawn pixel by pixel at 16 px.

Each pixel becomes two by two, except along the glyph's outline: where an
outline pixel of a straight edge lies between the outside and the glyph's
inside, its inner half
takes the inside's colour, so that the outline is one device pixel wide at
2x, as it is one pixel wide at 1x, and the inside shows twice its detail.
No colour is mixed: the result is as sharp as the original.
"""


def doubled(rows, outline, clear):
    """ROWS: strings of one character a pixel. OUTLINE: the characters of
    outline pixels. CLEAR: the see-through character. Returns the 2x rows."""
    height, width = len(rows), len(rows[0])

    def at(y, x):
        return rows[y][x] if 0 <= y < height and 0 <= x < width else clear

    def kind(y, x):
        pixel = at(y, x)
        return 'out' if pixel == clear else 'line' if pixel in outline else 'fill'

    out = [[rows[y // 2][x // 2] for x in range(2 * width)] for y in range(2 * height)]
    for y in range(height):
        for x in range(width):
            if rows[y][x] not in outline:
                continue
            left, right, up, down = kind(y, x - 1), kind(y, x + 1), kind(y - 1, x), kind(y + 1, x)
            # On a vertical edge, the half toward the inside; steps of a
            # slanted edge stay whole, so that the outline stays closed.
            vertical_edge = up == 'line' and down == 'line'
            horizontal_edge = left == 'line' and right == 'line'
            if not vertical_edge:
                pass
            elif left == 'out' and right == 'fill':
                out[2 * y][2 * x + 1] = out[2 * y + 1][2 * x + 1] = at(y, x + 1)
            elif right == 'out' and left == 'fill':
                out[2 * y][2 * x] = out[2 * y + 1][2 * x] = at(y, x - 1)
            # On a horizontal edge likewise.
            if not horizontal_edge:
                pass
            elif up == 'out' and down == 'fill':
                out[2 * y + 1][2 * x] = out[2 * y + 1][2 * x + 1] = at(y + 1, x)
            elif down == 'out' and up == 'fill':
                out[2 * y][2 * x] = out[2 * y][2 * x + 1] = at(y - 1, x)
            # A corner of the outline: its inner quarter takes the inside's colour.
            for dy, dx in ((-1, -1), (-1, 1), (1, -1), (1, 1)):
                if (kind(y + dy, x + dx) == 'fill' and kind(y - dy, x) == 'out' and kind(y, x - dx) == 'out'
                        and kind(y + dy, x) == 'line' and kind(y, x + dx) == 'line'):
                    out[2 * y + (dy > 0)][2 * x + (dx > 0)] = at(y + dy, x + dx)
    return [''.join(row) for row in out]
