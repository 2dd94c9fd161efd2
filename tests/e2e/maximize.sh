#!/usr/bin/env bash
# maximize.sh QMEL RECORDER SCREENSHOT-DIRECTORY
# The window under openbox: the window manager's maximize grows it to the
# working area with the status bar along the new bottom edge and panel 1
# reaching the new right edge; restore brings back 536 by 427 at the same
# place; a drag on the border's corner grip leaves the size as it was.
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

qmel=$1 recorder=$2 shots=$3
need_tool wmctrl wmctrl
start_session

# The pixels of a rectangle of the client area, as text to compare.
pixels() {  # pixels WINDOW X Y WIDTH HEIGHT (X and Y from the client's right/bottom when negative)
    local x y w h px py
    read -r x y w h < <(client_geometry "$1")
    px=$2 py=$3
    [ "$px" -ge 0 ] || px=$((w + px))
    [ "$py" -ge 0 ] || py=$((h + py))
    import -window root -crop "$4x$5+$((x + px))+$((y + py))" -depth 8 rgb:- | od -An -tx1 | tr -d ' \n'
}

# The window with its frame (as the window manager frames it now) covers
# the working area.
fills_working_area() {  # fills_working_area WINDOW
    local x y w h left right top bottom
    read -r x y w h < <(client_geometry "$1")
    read -r left right top bottom < <(frame_extents "$1")
    [ "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))" = "$working_area" ]
}

has_geometry() {  # has_geometry WINDOW "X Y W H"
    [ "$(client_geometry "$1")" = "$2" ]
}

# The status bar's left end (panel 0, "Status") and its right end (the last
# pixels of panel 1) look as they did in the normal state.
status_bar_along_the_edges() {  # status_bar_along_the_edges WINDOW
    [ "$(pixels "$1" 0 -19 50 19)" = "$status_left" ] && [ "$(pixels "$1" -6 -19 6 19)" = "$status_right" ]
}

start=$work/start
mkdir "$start"
start_qmel "$start"
window=$(wait_for_window "$main_title")
normal=$(client_geometry "$window")
read -r _ _ w h <<<"$normal"
[ "$w $h" = "536 427" ] || fail "the client area is $w by $h, not 536 by 427"

# The window manager offers maximize; resize handles are not asked for.
actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
[[ $actions == *_NET_WM_ACTION_MAXIMIZE_HORZ* && $actions == *_NET_WM_ACTION_MAXIMIZE_VERT* ]] ||
    fail "the window manager offers no maximize: $actions"
mwm=$(xprop -id "$window" _MOTIF_WM_HINTS | sed 's/.* = //')
IFS=', ' read -r -a hints <<<"$mwm"
[ $((hints[1] & 16)) -ne 0 ] || fail "the Motif hints offer no maximize: $mwm"
[ $((hints[2] & 4)) -eq 0 ] || fail "the Motif hints ask for resize handles: $mwm"

# Panel 0 shows "Status", panel 1 "...Ready..." centred; remember both ends.
status_left=$(pixels "$window" 0 -19 50 19)
status_right=$(pixels "$window" -6 -19 6 19)

# Maximize: the frame fills the working area.
working_area=$(xprop -root _NET_WORKAREA | sed 's/.* = //' | tr -d , | cut -d' ' -f1-4)
wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz || fail "wmctrl could not maximize"
wait_until "the window to fill the working area ($working_area)" fills_working_area "$window"
wait_until "the status bar to follow the bottom and right edges" status_bar_along_the_edges "$window"
screenshot maximized "$window"

# Restore: the designed size at the same place.
wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz || fail "wmctrl could not restore"
wait_until "the window to be restored" has_geometry "$window" "$normal"
wait_until "the status bar to be back" status_bar_along_the_edges "$window"

# A drag on the bottom-right grip of the frame: the window manager would
# let it resize (it offers maximize only with resize), the window undoes it.
read -r x y w h < <(client_geometry "$window")
read -r left right top bottom < <(frame_extents "$window")
grip_x=$((x + w + right - 3)) grip_y=$((y + h + bottom / 2))
timeout "$wait_seconds" xdotool mousemove "$grip_x" "$grip_y" mousedown 1 \
    mousemove $((grip_x + 50)) $((grip_y + 40)) mousemove $((grip_x + 100)) $((grip_y + 80)) mouseup 1 ||
    fail "xdotool could not drag the border"
wait_until "the window to keep its size" has_geometry "$window" "$normal"
expect_running

click "$window" "$quit_button"
expect_exit 0
echo "PASS: maximize"
