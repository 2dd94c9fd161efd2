#!/usr/bin/env bash
# maximize.sh QMEL RECORDER SCREENSHOT-DIRECTORY
# The window under openbox: the window manager's maximize grows it to the
# working area with the status bar along the new bottom edge and panel 1
# reaching the new right edge; restore brings back 536 by 427 at the same
# place; a drag on the left border or the corner grip leaves place and size
# as they were.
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

# Drags on the frame as a user's: openbox lets the border resize (it offers
# maximize only with resize), and the window undoes the drag, its place with
# its size. The left border's drag moves the left edge; the grip's, the
# bottom-right corner.
drag() {  # drag X Y DX DY
    timeout "$wait_seconds" xdotool mousemove "$1" "$2" mousedown 1 \
        mousemove $(($1 + $3 / 2)) $(($2 + $4 / 2)) mousemove $(($1 + $3)) $(($2 + $4)) mouseup 1 ||
        fail "xdotool could not drag the border"
}

# openbox has handled the input that came before: it has answered a request
# sent after it (keep the window above others, then no longer).
window_state_has() { xprop -id "$1" _NET_WM_STATE | grep -q "$2"; }
window_state_lacks() { ! window_state_has "$@"; }
wait_for_window_manager() {  # wait_for_window_manager WINDOW
    wmctrl -i -r "$1" -b add,above || fail "wmctrl could not keep the window above"
    wait_until "openbox to keep the window above" window_state_has "$1" _NET_WM_STATE_ABOVE
    wmctrl -i -r "$1" -b remove,above || fail "wmctrl could not let the window down"
    wait_until "openbox to let the window down" window_state_lacks "$1" _NET_WM_STATE_ABOVE
}

read -r x y w h < <(client_geometry "$window")
read -r left right top bottom < <(frame_extents "$window")
drag $((x - (left + 1) / 2)) $((y + h / 2)) -100 0
wait_for_window_manager "$window"
wait_until "the window to stay where it was after the left border's drag ($normal)" has_geometry "$window" "$normal"
drag $((x + w + right - 3)) $((y + h + bottom / 2)) 100 80
wait_for_window_manager "$window"
wait_until "the window to stay where it was after the grip's drag ($normal)" has_geometry "$window" "$normal"
expect_running

click "$window" "$quit_button"
expect_exit 0
echo "PASS: maximize"
