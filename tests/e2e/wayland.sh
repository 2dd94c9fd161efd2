#!/usr/bin/env bash
# wayland.sh QMEL
# The window on a Wayland compositor, drawn natively through Qt's Wayland
# plugin: weston with its desktop shell, nested on a private X server so
# that keys and the pointer reach it. The window appears with a client area
# of 536 by 427, the shell's maximize fills the area under its panel,
# restore brings the designed size back, and a drag on the border makes it
# draw no frame at a dragged size: each size weston offers is undone before
# the next frame is committed.
#
# What weston shows is read from its scene graph (weston-debug), what QMel
# drew from the protocol dump: set_window_geometry comes with every frame of
# a new size.
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

qmel=$1
need_tool weston weston
need_tool weston-debug weston
need_tool Xvfb xvfb
need_tool xdotool xdotool
need_tool xwininfo x11-utils
compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland-*.so' >/dev/null ||
    skip "Qt's Wayland plugin is not installed (Debian package qt6-wayland)"

trap end_session EXIT
work=$(realpath "$(mktemp -d /tmp/qmel-wayland.XXXXXX)")
mkdir -m 700 "$work/home" "$work/runtime" "$work/start"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
unset SESSION_MANAGER
# Weston's headless back end has no seat, so no key could reach the shell;
# its X11 back end on Xvfb has one and needs no screen either.
: >"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_until "Xvfb to start" display_announced
export DISPLAY=":$(head -n 1 "$work/display")"

socket=wayland-qmel
weston --backend=x11-backend.so --socket="$socket" --width=1024 --height=768 --idle-time=0 \
    --debug --log="$work/weston.log" >/dev/null 2>&1 &
wm_pid=$!
scene() { WAYLAND_DISPLAY=$socket weston-debug scene-graph 2>/dev/null; }
# The shell has put up its panel: the desktop is ready for windows.
panel_shown() {
    kill -0 "$wm_pid" 2>/dev/null || fail "weston has ended: $(cat "$work/weston.log")"
    scene | grep -q 'panel for output'
}
wait_until "weston's desktop shell" panel_shown
# Keys from the X server go to weston's window: it holds the X focus.
weston_window=$(xwininfo -root -children | awk '/"Weston Compositor/ { print $1; exit }')
[ -n "$weston_window" ] || fail "weston shows no window on the X server"
xdotool windowfocus --sync "$weston_window" || fail "weston's window takes no focus"
read -r panel_bottom < <(scene | grep -A1 'panel for output' | sed -n 's/.*-> ([0-9]*, \([0-9]*\)).*/\1/p')

# Every request and event from now on.
WAYLAND_DISPLAY=$socket weston-debug proto >"$work/proto.log" 2>/dev/null &
proto_pid=$!
wait_until "the protocol dump to start" test -s "$work/proto.log"

(cd "$work/start" && unset DISPLAY && exec env WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland "$qmel") \
    >"$work/qmel.log" 2>&1 &
qmel_pid=$!

# "X1 Y1 X2 Y2" of QMel's toplevel and of its opaque part, the client area
# (the decoration Qt draws around it has an alpha channel).
toplevel_view() { scene | grep -A3 "top-level window '$main_title' of qmel"; }
view_box() {
    toplevel_view | sed -n '/position:/s/.*(\([0-9-]*\), \([0-9-]*\)) -> (\([0-9-]*\), \([0-9-]*\)).*/\1 \2 \3 \4/p'
}
client_box() {
    toplevel_view | sed -n '/opaque:/s/.*(\([0-9-]*\), \([0-9-]*\)) -> (\([0-9-]*\), \([0-9-]*\)).*/\1 \2 \3 \4/p'
}
client_size_is() {  # client_size_is WIDTH HEIGHT
    qmel_running || fail "qmel has ended"
    local x1 y1 x2 y2
    read -r x1 y1 x2 y2 < <(client_box) || return 1
    [ "$((x2 - x1)) $((y2 - y1))" = "$1 $2" ]
}
wait_until "the window with a 536 by 427 client area" client_size_is 536 427
grep -q "set_title(\"$main_title\")" "$work/proto.log" || fail "qmel made no Wayland toplevel"
read -r normal_x1 normal_y1 normal_x2 normal_y2 < <(view_box)
normal_width=$((normal_x2 - normal_x1)) normal_height=$((normal_y2 - normal_y1))

# Keys go to the focused surface: a click on the About picture gives QMel
# the keyboard (wl_keyboard.enter), and the shell's bindings see the keys.
read -r cx cy _ _ < <(client_box)
xdotool mousemove $((cx + 450)) $((cy + 60)) click 1
keyboard_entered() { grep -q 'ev wl_keyboard@[0-9]*\.enter' "$work/proto.log"; }
wait_until "qmel to get the keyboard" keyboard_entered

fills_area_under_panel() { [ "$(view_box)" = "0 $panel_bottom 1024 768" ]; }
xdotool key super+shift+m
wait_until "the window to fill the area under the panel" fills_area_under_panel
read -r mx1 my1 mx2 my2 < <(view_box)
maximized_width=$((mx2 - mx1)) maximized_height=$((my2 - my1))
xdotool key super+shift+m
wait_until "the window to be restored" client_size_is 536 427

# A drag on the bottom-right corner of the frame Qt draws: the compositor
# offers the new sizes, the window keeps its own.
read -r x1 y1 x2 y2 < <(view_box)
configures_before=$(grep -c 'ev xdg_toplevel@[0-9]*\.configure' "$work/proto.log")
drag_line=$(wc -l <"$work/proto.log")
xdotool mousemove $((x2 - 2)) $((y2 - 2)) mousedown 1
# The pointer moves only once Qt's frame has asked weston to resize.
resize_asked() { grep -q 'rq xdg_toplevel@[0-9]*\.resize(' "$work/proto.log"; }
wait_until "qmel to ask weston for a resize" resize_asked
xdotool mousemove $((x2 + 40)) $((y2 + 30)) mousemove $((x2 + 80)) $((y2 + 60))
# A configure with a larger size came, and every configure has been answered.
offered_larger() {
    grep 'ev xdg_toplevel@[0-9]*\.configure' "$work/proto.log" | tail -n +"$((configures_before + 1))" |
        grep -v "configure(0, 0,\|configure($normal_width, $normal_height,\|configure($maximized_width, $maximized_height," |
        grep -q configure
}
all_answered() {
    local last_serial last_ack
    last_serial=$(sed -n 's/.*ev xdg_surface@[0-9]*\.configure(\([0-9]*\)).*/\1/p' "$work/proto.log" | tail -n 1)
    last_ack=$(sed -n 's/.*rq xdg_surface@[0-9]*\.ack_configure(\([0-9]*\)).*/\1/p' "$work/proto.log" | tail -n 1)
    [ -n "$last_serial" ] && [ "$last_serial" = "$last_ack" ]
}
wait_until "weston to offer the dragged size" offered_larger
xdotool mouseup 1
wait_until "qmel to answer every configure" all_answered
wait_until "the window to keep its size" client_size_is 536 427

# The frames QMel committed: a window geometry takes effect with the next
# commit of the window's surface, so each commit shows the last geometry
# set before it. From the drag on, each is the designed size.
frames_from_drag=$(awk -v from="$drag_line" '
    /rq xdg_wm_base@[0-9]*\.get_xdg_surface\(/ && !surface { surface = $NF; sub(/\)$/, "", surface) }
    /rq xdg_surface@[0-9]*\.set_window_geometry\(/ { geometry = $(NF - 1) " " $NF; sub(/\)$/, "", geometry) }
    surface && index($0, "rq " surface ".commit()") && NR > from { print geometry }' "$work/proto.log" | sort -u)
[ "$frames_from_drag" = "${normal_width}, $normal_height" ] ||
    fail "during and after the drag qmel committed frames of [${frames_from_drag//$'\n'/; }], not only ${normal_width}x$normal_height"

# Quit, in the client area's coordinates.
read -r cx cy _ _ < <(client_box)
read -r qx qy <<<"$quit_button"
xdotool mousemove $((cx + qx)) $((cy + qy)) click 1
expect_exit 0
kill "$proto_pid" 2>/dev/null || true
echo "PASS: wayland"
