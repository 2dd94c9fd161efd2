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

# openbox has handled the input that came before: it has answered a request
# sent after it (keep the window above others, then no longer).
window_state_has() { xprop -id "$1" _NET_WM_STATE | grep -q "$2"; }
window_state_lacks() { ! window_state_has "$@"; }
wait_for_window_manager() {
    wmctrl -i -r "$window" -b add,above || fail "wmctrl could not keep the window above"
    wait_until "openbox to keep the window above" window_state_has "$window" _NET_WM_STATE_ABOVE
    wmctrl -i -r "$window" -b remove,above || fail "wmctrl could not let the window down"
    wait_until "openbox to let the window down" window_state_lacks "$window" _NET_WM_STATE_ABOVE
}

# Every size the window is given, as the X server tells the window itself.
xev -id "$window" -event structure -event property >"$work/xev.log" 2>&1 &
xev_pid=$!
# xev listens once it hears a state change made after it started.
heard_state_change() { wait_for_window_manager; grep -q PropertyNotify "$work/xev.log"; }
wait_until "xev to hear the window" heard_state_change

# Sizes other than 536 by 427 given after line FROM of the log.
other_sizes() {  # other_sizes FROM
    tail -n +"$(($1 + 1))" "$work/xev.log" | grep -o 'width [0-9]*, height [0-9]*' | grep -vx 'width 536, height 427' || true
}

# A drag on the frame as a user's: openbox lets the border resize (it offers
# maximize only with resize), and the window undoes the drag, its place with
# its size. Each step is handled by openbox before the next: a burst of
# pointer events ends before openbox has begun to resize.
drag() {  # drag WHAT X Y DX DY
    local from
    from=$(wc -l <"$work/xev.log")
    xdotool mousemove "$2" "$3" mousedown 1 || fail "xdotool could not press on $1"
    wait_for_window_manager
    # A first step that openbox takes as the drag's beginning, then a quick
    # stroke: openbox resizes the window again and again while its events
    # of the last size are still on their way to the window.
    xdotool mousemove $(($2 + $4 / 5)) $(($3 + $5 / 5)) || fail "xdotool could not drag $1"
    wait_for_window_manager
    local steps=() step
    for step in 3 4 5 6 7 8 9 10; do
        steps+=(mousemove $(($2 + $4 * step / 10)) $(($3 + $5 * step / 10)))
    done
    xdotool "${steps[@]}" || fail "xdotool could not drag $1"
    wait_for_window_manager
    xdotool mouseup 1 || fail "xdotool could not release $1"
    wait_for_window_manager
    [ -n "$(other_sizes "$from")" ] || fail "the drag on $1 resized nothing: openbox did not take it as a border drag"
    local deadline=$((SECONDS + wait_seconds))
    until has_geometry "$window" "$normal"; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "--- the window's sizes and places as the X server told them:" >&2
            grep -A1 '^ConfigureNotify' "$work/xev.log" | grep -o 'synthetic [A-Z]*\|([0-9,-]*), width [0-9]*, height [0-9]*' >&2 || true
            fail "waited $wait_seconds s for the window to stand where it stood after the drag on $1 ($normal): it stands at $(client_geometry "$window")"
        fi
        sleep 0.1
    done
}

read -r x y w h < <(client_geometry "$window")
read -r left right top bottom < <(frame_extents "$window")
drag "the left border" $((x - (left + 1) / 2)) $((y + h / 2)) -100 0
drag "the corner grip" $((x + w + right - 3)) $((y + h + bottom / 2)) 100 80
kill "$xev_pid" 2>/dev/null || true
expect_running

click "$window" "$quit_button"
expect_exit 0
echo "PASS: maximize"
