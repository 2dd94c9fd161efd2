#!/usr/bin/env bash
# dense.sh QMEL RESOURCE-DIRECTORY SCREENSHOT-DIRECTORY
# The window on a 192-dpi screen under openbox.
# - Scaled by Qt (QT_SCALE_FACTOR=2): each folder row of the directory list
#   shows the 2x drawing of its glyph pixel for pixel, not an enlargement of
#   the 16-pixel one, and the drive box its drive's 2x drawing.
# - Not scaled (QT_ENABLE_HIGHDPI_SCALING=0, Xft.dpi 192): the layout stays
#   at its pixel sizes, and the status bar's text stays inside its 19-pixel
#   bar: nothing of it touches the panels' edges. The window manager gets
#   the icon at 16, 32, 64 and 128 pixels.
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

qmel=$1 res=$2 shots=$3
screen_size=1600x1200x24
start_session
start=$work/start
mkdir -p "$start/sub"

# The directory list's rows at 2x: "/", one per component of the journey's
# directory (which TMPDIR places), "start" (current) and "sub". Its client
# area is at (16, 56), inside a one-pixel frame; rows are 16 high.
sub_row=$(first_subdirectory_row "$start")
start_row=$((sub_row - 1))
# The drive box shows the glyph of the volume it lists the directory on: the
# directory's own mount where the desktop shows it as a volume (a local one
# under /media, /run/media or the home), else the root's; a tmpfs is the
# system's own, never shown, so a tmpfs /tmp is listed as part of the root.
mount_point=$(findmnt -n -o TARGET -T "$start") || fail "findmnt cannot tell where $start is mounted"
file_system=$(findmnt -n -o FSTYPE -T "$start")
case $mount_point:$file_system in
*:tmpfs | *:ramfs) mount_point=/ ;;
/media/* | /run/media/* | "$HOME"/*) ;;
*) mount_point=/ ;;
esac
file_system=$(findmnt -n -o FSTYPE -T "$mount_point") || fail "findmnt cannot tell what $mount_point is"
case $file_system in
tmpfs | ramfs) drive_glyph=ram ;;
nfs* | cifs | smb3 | iso9660 | udf) fail "$start is on a $file_system volume; give a TMPDIR on a local disk or in memory" ;;
*) drive_glyph=hard ;;
esac
glyph_in_row() {  # glyph_in_row WINDOW ROW GLYPH.bmp
    local x y w h gw gh
    read -r x y w h < <(client_geometry "$1")
    read -r gw gh < <(identify -format '%w %h' "$3")
    convert "$3" -depth 8 rgb:"$work/glyph.rgb"
    # The row's band, from the list's left edge to past any indent.
    local top=$((2 * (56 + 1 + 16 * $2))) band_width=160
    import -silent -window root -crop "${band_width}x32+$((x + 32))+$((y + top))" +repage -depth 8 rgb:"$work/row.rgb" ||
        return 1
    /usr/bin/python3 "$(dirname "$0")/find-glyph.py" "$work/row.rgb" "$band_width" 32 "$work/glyph.rgb" "$gw" "$gh" \
        >/dev/null
}
# The drive box, at (16, 32) and 19 high, shows its current drive's glyph.
glyph_in_drive_box() {  # glyph_in_drive_box WINDOW GLYPH.bmp
    local x y w h gw gh
    read -r x y w h < <(client_geometry "$1")
    read -r gw gh < <(identify -format '%w %h' "$2")
    convert "$2" -depth 8 rgb:"$work/glyph.rgb"
    import -silent -window root -crop "120x38+$((x + 32))+$((y + 64))" +repage -depth 8 rgb:"$work/drive.rgb" || return 1
    /usr/bin/python3 "$(dirname "$0")/find-glyph.py" "$work/drive.rgb" 120 38 "$work/glyph.rgb" "$gw" "$gh" >/dev/null 2>&1
}

# The fixtures themselves: the 2x drawings are no plain enlargements.
for glyph in openfolder currentfolder closedfolder; do
    convert "$res/$glyph.bmp" -scale 200% rgb:"$work/enlarged.rgb"
    convert "$res/$glyph@2x.bmp" rgb:"$work/drawn.rgb"
    ! cmp -s "$work/enlarged.rgb" "$work/drawn.rgb" || fail "$glyph@2x.bmp is the 16-pixel glyph enlarged"
done

export QT_SCALE_FACTOR=2
start_qmel "$start"
window=$(wait_for_window "$main_title")
read -r _ _ w h < <(client_geometry "$window")
[ "$w $h" = "1072 854" ] || fail "at scale 2 the client area is $w by $h, not 1072 by 854"
wait_until "row 0 ('/') to show the open folder's 2x drawing" glyph_in_row "$window" 0 "$res/openfolder@2x.bmp"
wait_until "row $start_row ('start') to show the current folder's 2x drawing" \
    glyph_in_row "$window" "$start_row" "$res/currentfolder@2x.bmp"
wait_until "row $sub_row ('sub') to show the closed folder's 2x drawing" \
    glyph_in_row "$window" "$sub_row" "$res/closedfolder@2x.bmp"
wait_until "the drive box to show the 2x drawing of its $file_system volume ($drive_glyph)" \
    glyph_in_drive_box "$window" "$res/glyphs/$drive_glyph@2x.bmp"
screenshot dense-scaled "$window"
click "$window" "$((2 * 404)) $((2 * 380))"
expect_exit 0
unset QT_SCALE_FACTOR

# Unscaled at 192 dpi: fonts given in points come out twice as high.
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER $'Xft.dpi:\t192\n' || fail "cannot set Xft.dpi"
export QT_ENABLE_HIGHDPI_SCALING=0
start_qmel "$start"
window=$(wait_for_window "$main_title")
read -r x y w h < <(client_geometry "$window")
[ "$w $h" = "536 427" ] || fail "unscaled, the client area is $w by $h, not 536 by 427"
# Panel 0's inside (the sunken frame is one pixel): from (1, 408 + 3) to
# (47, 426). Its text is what differs from the panel's colour at its left edge.
text_inside_panel() {
    import -silent -window root -crop "46x15+$((x + 1))+$((y + 408 + 3))" +repage "$work/panel.png" || return 1
    local ground box
    ground=$(convert "$work/panel.png" -format '%[pixel:p{0,7}]' info:)
    # The bounding box of everything not in the panel's colour: WxH+X+Y.
    box=$(convert "$work/panel.png" -fill white -fuzz 0 -opaque "$ground" -fill black +opaque white \
        -negate -trim -format '%w %h %X %Y %@' info: 2>/dev/null) || return 1
    read -r bw bh bx by _ <<<"$box"
    bx=${bx#+} by=${by#+}
    # Some text, and none of it cut off at the panel's edges.
    [ "$bw" -gt 10 ] && [ "$bh" -gt 5 ] && [ "$bx" -gt 0 ] && [ "$by" -gt 0 ] &&
        [ $((bx + bw)) -lt 46 ] && [ $((by + bh)) -lt 15 ]
}
wait_until "the status text to show whole inside panel 0" text_inside_panel
# The window manager has the icon at the sizes desktops ask for.
icons=$(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr -d '()' | awk '{ print $2 }' | sort -n | tr '\n' ' ')
for size in 16 32 64 128; do
    [[ " $icons" == *" $size "* ]] || fail "the window's icon has no ${size}x$size image, only: $icons"
done
screenshot dense-unscaled "$window"
click "$window" "$quit_button"
expect_exit 0
echo "PASS: dense"
