#!/usr/bin/env bash
# wayland.sh QMEL
# The window on a Wayland compositor, drawn natively through Qt's Wayland
# plugin: weston with its desktop shell, nested on a private X server so
# that keys reach it. The window appears with a client area
# of 536 by 427, the shell's maximize fills the area under its panel,
# restore brings the designed size back, and a failure box opens as the
# main window's child.
#
# What weston shows is read from its scene graph (weston-debug), what QMel
# asked of it from the protocol dump.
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
work=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/qmel-wayland.XXXXXX")")
mkdir -m 700 "$work/home" "$work/runtime" "$work/start"
# The emulator directory is gone, so that Quit's save fails with a box.
printf '%s' "$work/gone" >"$work/start/QMel_DBoyPath.ini"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
unset SESSION_MANAGER
# Weston's headless back end has no seat, so no key could reach the shell;
# its X11 back end on Xvfb has one and needs no screen either.
: >"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_until "Xvfb to start" display_announced
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY

socket=wayland-qmel
weston --backend=x11-backend.so --socket="$socket" --width=1024 --height=768 --idle-time=0 \
    --debug --log="$work/weston.log" >/dev/null 2>&1 &
wm_pid=$!
scene() { WAYLAND_DISPLAY=$socket weston-debug scene-graph 2>/dev/null; }
# The shell has put up its panel: the desktop is ready for windows. Prints
# the panel's bottom edge.
panel_bottom=
panel_shown() {
    kill -0 "$wm_pid" 2>/dev/null || fail "weston has ended: $(cat "$work/weston.log")"
    panel_bottom=$(scene | grep -A1 'panel for output' | sed -n 's/.*-> ([0-9]*, \([0-9]*\)).*/\1/p')
    [ -n "$panel_bottom" ] && [ "$panel_bottom" -gt 0 ]
}
wait_until "weston's desktop shell" panel_shown
# Keys from the X server go to weston's window: it holds the X focus.
weston_window=$(xwininfo -root -children | awk '/"Weston Compositor/ { print $1; exit }')
[ -n "$weston_window" ] || fail "weston shows no window on the X server"
xdotool windowfocus --sync "$weston_window" || fail "weston's window takes no focus"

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
main_toplevel=$(grep -m 1 -o 'get_toplevel(new id xdg_toplevel@[0-9]*' "$work/proto.log" | grep -o 'xdg_toplevel@[0-9]*')

# The shell gives a new window the keyboard. Keys go through the X server
# to weston, whose bindings see them (Super+Shift+M maximizes and
# restores) or pass them on to QMel. The pointer plays no part: weston's X11
# back end does not always follow a pointer that jumps.
qmel_client=$(grep -m 1 "set_title(\"$main_title\")" "$work/proto.log" | grep -o 'client 0x[0-9a-f]*')
keyboard_held() {  # QMel's last keyboard event is an enter
    grep "$qmel_client ev wl_keyboard@[0-9]*\.\(enter\|leave\)(" "$work/proto.log" | tail -n 1 | grep -q '\.enter('
}
press_key() {  # press_key KEYS
    wait_until "qmel to hold the keyboard" keyboard_held
    xdotool key "$1" || fail "xdotool could not press $1"
}

fills_area_under_panel() { [ "$(view_box)" = "0 $panel_bottom 1024 768" ]; }
press_key super+shift+m
wait_until "the window to fill the area under the panel" fills_area_under_panel
press_key super+shift+m
wait_until "the window to be restored" client_size_is 536 427

# Quit from the keyboard (Start has the focus; Quit is six Tabs on): the
# save fails, and the failure box opens as a child of the main window
# (xdg_toplevel.set_parent), which the compositor keeps it over.
toplevels_before=$(grep -c 'rq xdg_surface@[0-9]*\.get_toplevel(' "$work/proto.log")
for _ in 1 2 3 4 5 6; do
    press_key Tab
done
press_key space
box_opened() {
    qmel_running || fail "qmel has ended"
    [ "$(grep -c 'rq xdg_surface@[0-9]*\.get_toplevel(' "$work/proto.log")" -gt "$toplevels_before" ] &&
        grep -q "set_title(\"$box_title\")" "$work/proto.log"
}
wait_until "the failure box" box_opened
grep -q "rq xdg_toplevel@[0-9]*\.set_parent($main_toplevel)" "$work/proto.log" ||
    fail "the failure box has no parent; it should be a child of $main_toplevel"
# The window cannot save: SIGTERM ends it, without saving.
kill -TERM "$qmel_pid"
expect_exit 0
kill "$proto_pid" 2>/dev/null || true
echo "PASS: wayland"
