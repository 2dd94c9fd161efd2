#!/bin/sh
# Draws the About picture, the program icons and the directory list's three
# folder pictures (each also at 2x, see glyph2x.py). The generated files are
# committed, so the build never runs this; run it by hand after a change.
# Needs ImageMagick 6 (convert), the DejaVu Sans Bold font, and Debian's
# python3 with fontTools (python3-fonttools), and rsvg-convert (librsvg2-bin):
# scripts/install-deps.sh images.
set -eu
cd "$(dirname "$0")"
python=/usr/bin/python3

pink='#FF1493'
font=DejaVu-Sans-Bold

# About picture: white ground darkening softly toward the corners, the name
# rising from lower left to upper right. Progressive (SOF2) with 4:2:0
# sampling, as the toolkit's JPEG reader must cope with both.
shade='max(0,(hypot(i-49.5,j-49.5)/70-0.4)/0.6)'
convert -size 100x100 xc:white \
    -fx "1-0.72*pow($shade,2)*(3-2*$shade)" \
    -font "$font" -pointsize 28 -fill "$pink" -gravity center \
    -annotate -45x-45+0+0 'QMEL' \
    -alpha off -type TrueColor -strip \
    -interlace Plane -sampling-factor 2x2,1x1,1x1 -quality 92 \
    about.jpg

# Icon: a white band from the lower-left to the upper-right corner with the
# same lettering; the other two corners stay transparent.
convert -size 48x48 xc:none \
    -fill white -stroke '#8c8c8c' -strokewidth 1 \
    -draw 'polygon -1,21 21,-1 48,-1 48,26 26,48 -1,48' \
    -stroke none -font "$font" -pointsize 14 -fill "$pink" -gravity center \
    -annotate -45x-45+0+0 'QMEL' \
    -strip PNG32:qmel.png

# The same icon as a scalable picture, for high-density desktops: the band
# with the same corners and edge, and the lettering as outlines taken from
# the font, so that it looks the same where the font is missing. The
# lettering is centred like -gravity center above. The picture is offset by
# half a pixel: ImageMagick puts whole coordinates at pixel centres, SVG at
# pixel corners.
"$python" - "$(fc-match -f '%{file}' "DejaVu Sans:bold")" "$pink" >qmel.svg <<'EOF'
import sys
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

font_file, pink = sys.argv[1], sys.argv[2]
size, pixels, text = 48, 14, "QMEL"

font = TTFont(font_file)
glyphs = font.getGlyphSet()
cmap = font.getBestCmap()
scale = pixels / font["head"].unitsPerEm

def draw(pen):
    x = 0
    for character in text:
        glyph = glyphs[cmap[ord(character)]]
        glyph.draw(TransformPen(pen, (1, 0, 0, 1, x, 0)))
        x += glyph.width

bounds = BoundsPen(glyphs)
draw(bounds)
x_min, y_min, x_max, y_max = bounds.bounds
# Font units, y up, to pixels, y down, with the lettering's middle at the centre.
dx = size / 2 - (x_min + x_max) / 2 * scale
dy = size / 2 + (y_min + y_max) / 2 * scale
outline = SVGPathPen(glyphs, ntos=lambda v: f"{round(v, 2):g}")
draw(TransformPen(outline, (scale, 0, 0, -scale, dx, dy)))

print(f'''<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">
  <title>QMel</title>
  <polygon transform="translate(0.5 0.5)" points="-1,21 21,-1 48,-1 48,26 26,48 -1,48" fill="#fff" stroke="#8c8c8c" stroke-width="1"/>
  <path transform="rotate(-45 {size / 2:g} {size / 2:g})" fill="{pink.lower()}" d="{outline.getCommands()}"/>
</svg>''')
EOF

# The window's icon at the sizes desktops ask for, drawn from the scalable
# picture (48 is qmel.png itself).
for size in 16 32 64 128; do
    rsvg-convert --width "$size" --height "$size" --format png qmel.svg |
        convert png:- -strip PNG32:"qmel-$size.png"
done

# The Windows icon holds the same pixels as one 24-bit image with a 1-bit AND
# mask. ImageMagick writes 32-bit icons, so the bytes are laid out here.
convert qmel.png -depth 8 rgba:- | "$python" -c '
import struct, sys

size = 48
rgba = sys.stdin.buffer.read()
assert len(rgba) == size * size * 4, "unexpected raw size"

def pixel(x, y):
    i = (y * size + x) * 4
    return rgba[i:i + 4]

colour_rows = []
mask_rows = []
for y in reversed(range(size)):  # bitmaps are stored bottom-up
    colour = bytearray()
    bits = 0
    for x in range(size):
        r, g, b, a = pixel(x, y)
        see_through = a < 128
        colour += bytes((0, 0, 0)) if see_through else bytes((b, g, r))
        bits = (bits << 1) | see_through
    colour_rows.append(bytes(colour))  # 144 bytes: already a multiple of 4
    mask_rows.append(bits.to_bytes(size // 8, "big").ljust(8, b"\0"))

pixels = b"".join(colour_rows) + b"".join(mask_rows)
header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 24, 0,
                     len(pixels), 0, 0, 0, 0)
image = header + pixels
assert len(image) == 7336
directory = struct.pack("<HHH", 0, 1, 1)
entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 24, len(image),
                    len(directory) + 16)
sys.stdout.buffer.write(directory + entry + image)
' > qmel.ico

# The directory list's row pictures: 16 by 15, 16 colours, drawn transparent
# by the colour of the bottom-left pixel (teal here). An open folder for the
# directories above, an open folder holding a sheet for the current one, a
# closed folder for the subdirectories. Drawn pixel by pixel: K black,
# Y yellow, O olive, W white, "." the transparent teal.
folder() {  # folder FILE < 15 ROWS OF 16 PIXELS
    local rows
    rows=$(cat)
    for scale in 1 2; do
        name=$1
        [ "$scale" = 1 ] || name=${1%.bmp}@2x.bmp
        printf '%s\n' "$rows" | python3 -c '
import sys
from glyph2x import doubled
rows = sys.stdin.read().split()
assert len(rows) == 15 and all(len(row) == 16 for row in rows), "a folder is 16 by 15"
if sys.argv[1] == "2":
    rows = doubled(rows, "K", ".")
colours = {".": "#008080", "K": "#000000", "Y": "#FFFF00", "O": "#808000", "W": "#FFFFFF"}
print("/* XPM */\nstatic char *folder[] = {")
print("\"%d %d %d 1\"," % (len(rows[0]), len(rows), len(colours)))
for key, colour in colours.items():
    print("\"%s c %s\"," % (key, colour))
print(",\n".join("\"%s\"" % row for row in rows) + "};")
' "$scale" | convert xpm:- -type Palette -compress None BMP3:"$name"
    done
}
folder closedfolder.bmp <<'PIXELS'
................
................
.KKKKK..........
KYYYYYK.........
KKKKKKKKKKKKKK..
KYYYYYYYYYYYYK..
KYYYYYYYYYYYYK..
KYYYYYYYYYYYYK..
KYYYYYYYYYYYYK..
KYYYYYYYYYYYYK..
KYYYYYYYYYYYYK..
KYYYYYYYYYYYYK..
KOOOOOOOOOOOOK..
KKKKKKKKKKKKKK..
................
PIXELS
folder openfolder.bmp <<'PIXELS'
................
................
.KKKKK..........
KOOOOOK.........
KOOOOOOKKKKKK...
KOOOOOOOOOOOK...
KOOOOOOOOOOOK...
KOOKKKKKKKKKKKKK
KOKYYYYYYYYYYYK.
KOKYYYYYYYYYYK..
KKYYYYYYYYYYYK..
KKYYYYYYYYYYK...
KYYYYYYYYYYYK...
KKKKKKKKKKKK....
................
PIXELS
folder currentfolder.bmp <<'PIXELS'
................
....KKKKKKK.....
.KKKKWWWWWK.....
KOOOKWKKKWK.....
KOOOKWWWWWKKK...
KOOOKWKKKWKOK...
KOOOKWWWWWKOK...
KOOKKKKKKKKKKKKK
KOKYYYYYYYYYYYK.
KOKYYYYYYYYYYK..
KKYYYYYYYYYYYK..
KKYYYYYYYYYYK...
KYYYYYYYYYYYK...
KKKKKKKKKKKK....
................
PIXELS
