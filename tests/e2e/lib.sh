# shellcheck shell=bash disable=SC2034,SC2154  # constants for, and variables from, the journeys
# Shared by the end-to-end journeys: a private X server with a window manager,
# the program started in a start-up directory of its own, the pointer and the
# keys that drive it, and the checks made from outside.
#
# The caller sets: qmel, recorder (paths of the built programs) and shots
# (where screenshots go). Every wait is bounded; everything started here is
# ended and the temporary directory removed on exit, however the journey ends.
#
# Nothing here waits for time. Each step waits until the program, the window
# manager or the X server has reached the state the next step needs: a window
# is acted on only once it is shown, painted and holds the keyboard focus, and
# keys always travel the way a keyboard's do (see press). The bound on a wait
# only turns a hang into a failure; it is generous, since a sanitized build on
# a loaded machine may take many seconds to reach a state.

readonly main_title='QMel V1,2 by Tavik'
readonly box_title='QMel v1.2'
readonly wait_seconds=60

fail() {
    echo "FAIL: $*" >&2
    if [ -s "${work:-}/qmel.log" ]; then
        echo "--- qmel's output:" >&2
        cat "$work/qmel.log" >&2
    fi
    exit 1
}

# ctest reports exit code 77 as a skip (SKIP_RETURN_CODE).
skip() {
    echo "SKIPPED: $*"
    exit 77
}

need_tool() {  # need_tool COMMAND DEBIAN-PACKAGE
    command -v "$1" >/dev/null ||
        skip "$1 is not installed (Debian package $2; scripts/install-deps.sh test installs it)"
}

# Runs COMMAND until it succeeds, for at most wait_seconds.
wait_until() {  # wait_until WHAT COMMAND...
    wait_longer_until "$wait_seconds" "$@"
}

# DOSBox takes a second alone, more on a loaded machine under sanitizers.
readonly dosbox_wait_seconds=120

wait_longer_until() {  # wait_longer_until SECONDS WHAT COMMAND...
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "waited ${seconds} s for $what"
        sleep 0.1
    done
}

# --- the session --------------------------------------------------------------

work=
xvfb_pid=
wm_pid=
qmel_pid=

# TERM first, so that Xvfb removes its socket and lock; KILL after a while.
stop() {  # stop PID
    [ -n "$1" ] || return 0
    kill -TERM "$1" 2>/dev/null
    local _
    for _ in {1..50}; do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}

end_session() {
    set +e  # whatever fails here, the journey's own status stands
    local pid
    for pid in $(started_programs); do
        stop "$pid"
    done
    stop "$qmel_pid"
    stop "$wm_pid"
    stop "$xvfb_pid"
    [ -n "$work" ] && rm -rf "$work"
}

display_announced() { [ -n "$(head -n 1 "$work/display")" ]; }
window_manager_running() {
    kill -0 "$wm_pid" 2>/dev/null || fail "openbox has ended: $(cat "$work/openbox.log")"
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# An X server on a free display, openbox on it, and a temporary directory in
# which the journey keeps everything, the program's home included.
start_session() {
    need_tool Xvfb xvfb
    need_tool xdotool xdotool
    need_tool openbox openbox
    need_tool xwininfo x11-utils
    need_tool xprop x11-utils
    need_tool import imagemagick
    trap end_session EXIT
    # Wherever TMPDIR says, but shallow: the directory list shows six rows,
    # "/" and one per component down to a subdirectory of $work/start.
    work=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/qmel-e2e.XXXXXX")")
    [ "$(first_subdirectory_row "$work/start")" -le 5 ] ||
        fail "$work is too deep for the directory list's six rows: give a TMPDIR at most two levels deep (/var/tmp)"
    mkdir -m 700 "$work/home" "$work/runtime" "$work/records"
    export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime QMEL_RECORDER_DIR=$work/records
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY SESSION_MANAGER

    # Xvfb picks a free display itself and writes its number once it listens.
    : >"$work/display"
    # A black root, so that nothing unpainted can pass for a painted window.
    # -noreset: by default the server resets when its last client leaves, so
    # the first probe for the window manager, ending before openbox had
    # connected, reset the server under openbox's connection attempt and
    # openbox gave up ("Failed to open the display").
    Xvfb -displayfd 3 -screen 0 "${screen_size:-1024x768x24}" -br -noreset -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    wait_until "Xvfb to start" display_announced
    DISPLAY=":$(head -n 1 "$work/display")"
    export DISPLAY
    # The first key xdotool presses comes from the server's XTest keyboard
    # rather than its own, and the server announces a new keyboard map to
    # every client. openbox answers by dropping its key bindings' grabs and
    # taking them anew, and a key that arrives in between passes it by: an
    # Alt+F4 went to the window as a plain key and closed nothing. So that
    # first key is pressed here, before openbox is there to hear the change.
    timeout "$wait_seconds" xdotool key shift || fail "xdotool could not press a key on $DISPLAY"
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    wait_until "openbox to manage the screen" window_manager_running
}

# --- the program --------------------------------------------------------------

# No window is managed any more: a run's windows have left the screen before
# the next run's are looked for.
screen_clear() { ! xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q '0x'; }

start_qmel() {  # start_qmel START-UP-DIRECTORY [ARGUMENT...]
    wait_until "the windows of the last run to go away" screen_clear
    remember_screen
    (cd "$1" && exec "$qmel" "${@:2}") >"$work/qmel.log" 2>&1 &
    qmel_pid=$!
}

qmel_running() { kill -0 "$qmel_pid" 2>/dev/null; }
qmel_ended() { ! qmel_running; }

# The program's current directory, which its browser keeps equal to the
# directory shown.
in_directory() {  # in_directory DIRECTORY
    qmel_running || fail "qmel ended while it was to enter $1"
    [ "$(readlink "/proc/$qmel_pid/cwd")" = "$1" ]
}

# Waits until the program has shown DIRECTORY: a double-click in the
# directory list has been handled to its end.
wait_for_directory() {  # wait_for_directory DIRECTORY
    wait_until "qmel to enter $1" in_directory "$1"
}

expect_running() {
    qmel_running || fail "qmel has ended; it should still run"
}

# What a wait for the program's end leaves to look at: the windows on the
# screen (a failure box that a close raised shows here), which one the
# window manager and the X server give the focus, and where each of the
# program's threads is.
describe_program() {
    echo "--- windows shown:"
    local window
    for window in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        echo "$window: $(xdotool getwindowname "$window" 2>/dev/null)"
    done
    echo "active: $(xdotool getactivewindow 2>/dev/null), input focus: $(xdotool getwindowfocus -f 2>/dev/null)"
    echo "--- qmel's threads (name, state, wait channel):"
    local task
    for task in /proc/"$qmel_pid"/task/*; do
        echo "$(cat "$task/comm" 2>/dev/null) $(cut -d' ' -f3 "$task/stat" 2>/dev/null) $(cat "$task/wchan" 2>/dev/null)"
    done
}

# After a close that did not end the program: asks the window manager once
# more, as its own request rather than a key or a click, and tells whether
# that ended it, that is whether the first request reached the program.
probe_close() {
    command -v wmctrl >/dev/null || return 0
    local window _
    window=$(visible_window "$main_title")
    [ -n "$window" ] || return 0
    wmctrl -i -c "$window" || return 0
    for _ in {1..100}; do
        qmel_ended && { echo "a close requested through the window manager ended qmel"; return 0; }
        sleep 0.1
    done
    echo "a close requested through the window manager did not end qmel either"
}

# Waits for the program to end by itself and checks its exit code.
expect_exit() {  # expect_exit CODE
    local deadline=$((SECONDS + wait_seconds))
    until qmel_ended; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            describe_program >&2
            probe_close >&2
            fail "waited $wait_seconds s for qmel to end"
        fi
        sleep 0.1
    done
    local status=0
    wait "$qmel_pid" || status=$?
    qmel_pid=
    [ "$status" -eq "$1" ] || fail "qmel ended with exit code $status, not $1"
}

# --- windows ------------------------------------------------------------------

visible_window() {  # visible_window TITLE: its id, or nothing
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

shown_as() { [ "$(visible_window "$1")" = "$2" ]; }  # shown_as TITLE WINDOW

found_window=
window_shown() {
    qmel_running || fail "qmel ended while a window '$1' was awaited"
    found_window=$(visible_window "$1")
    [ -n "$found_window" ]
}

window_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# The X server's input focus, where a key press goes, is the window itself.
# The window manager announces a window active on its own account, which is
# not the same moment.
window_has_input_focus() { [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$1" ]; }

window_focused() {
    qmel_running || fail "qmel ended while window $1 was to get the focus"
    window_active "$1" && window_has_input_focus "$1"
}

# --- what the screen shows ------------------------------------------------------

# The screen as it was before the last action, to tell a window that has
# painted itself from one that only shows what lay there before.
remember_screen() {
    import -silent -window root "$work/before.miff" 2>/dev/null || fail "cannot read the screen"
}

# Its client area as a picture on stdout.
client_picture() {  # client_picture WINDOW
    local x y w h
    read -r x y w h < <(client_geometry "$1")
    import -silent -window root -crop "${w}x${h}+${x}+${y}" +repage miff:- 2>/dev/null
}

# The program has drawn the window: its client area differs from what the
# screen showed there before, and is more than the plain colour of an empty
# window. Qt puts a window's first paint on the screen in one piece.
window_painted() {  # window_painted WINDOW
    qmel_running || fail "qmel ended while window $1 was to be painted"
    local x y w h
    read -r x y w h < <(client_geometry "$1")
    client_picture "$1" >"$work/now.miff" || return 1
    local colours changed
    colours=$(identify -format '%k' "$work/now.miff" 2>/dev/null) || return 1
    [ "${colours:-0}" -ge 16 ] || return 1
    convert "$work/before.miff" -crop "${w}x${h}+${x}+${y}" +repage "$work/then.miff" || return 1
    changed=$(compare -metric AE "$work/now.miff" "$work/then.miff" null: 2>&1) || true
    [ -n "$changed" ] && [ "$changed" != 0 ]
}

# Waits until a window titled TITLE is shown, painted and holds the keyboard
# focus (openbox has placed and activated it), and prints its id.
wait_for_window() {  # wait_for_window TITLE
    wait_until "a window titled '$1'" window_shown "$1"
    local window=$found_window
    wait_until "window '$1' to be painted" window_painted "$window"
    wait_until "window '$1' to get the focus" window_focused "$window"
    echo "$window"
}

# A message box offers neither minimize nor maximize (openbox would hide the
# main window with a minimized box), only its close button.
expect_message_box_frame() {  # expect_message_box_frame BOX
    local actions
    actions=$(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS)
    [[ $actions != *_NET_WM_ACTION_MINIMIZE* && $actions != *_NET_WM_ACTION_MAXIMIZE* ]] ||
        fail "the box offers minimize or maximize: $actions"
    [[ $actions == *_NET_WM_ACTION_CLOSE* ]] || fail "the box cannot be closed: $actions"
}

window_gone() { [ -z "$(visible_window "$1")" ]; }

wait_for_window_gone() {  # wait_for_window_gone TITLE
    wait_until "window '$1' to go away" window_gone "$1"
}

expect_no_window() {  # expect_no_window TITLE
    window_gone "$1" || fail "a window titled '$1' is shown; it should not be"
}

# Prints "X Y WIDTH HEIGHT" of the window's client area on the screen.
client_geometry() {  # client_geometry WINDOW
    xwininfo -id "$1" | awk -F: '
        /Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
        /Width/ { w = $2 } /Height/ { h = $2 }
        END { print x + 0, y + 0, w + 0, h + 0 }'
}

# Prints "LEFT RIGHT TOP BOTTOM": the frame that openbox puts around it.
frame_extents() {  # frame_extents WINDOW
    xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ,
}

# Clicks COUNT times (1 or 2) at the point "X Y" of the window's client area.
# The two clicks of a double-click come well inside the double-click time,
# however loaded the machine.
click() {  # click WINDOW POINT [COUNT]
    local x y w h px py
    read -r x y w h < <(client_geometry "$1")
    read -r px py <<<"$2"
    remember_screen
    timeout "$wait_seconds" xdotool mousemove $((x + px)) $((y + py)) \
        click --repeat "${3:-1}" --delay 40 1 || fail "xdotool could not click"
}

# The close button at the right end of openbox's title bar.
click_close_button() {  # click_close_button WINDOW
    local x y w h left right top bottom
    read -r x y w h < <(client_geometry "$1")
    read -r left right top bottom < <(frame_extents "$1")
    [ -n "$top" ] || fail "window $1 has no frame"
    remember_screen
    timeout "$wait_seconds" xdotool mousemove $((x + w + right - 11)) $((y - top / 2)) click 1 ||
        fail "xdotool could not click"
}

# Presses KEYS (xdotool's names: alt+F4, Return) on the keyboard, once the
# window holds the focus. Told a window, xdotool would decide per key whether
# to type it through the X server or to post it to that window directly,
# depending on where the focus is at that instant; a posted Alt+F4 never
# reaches the window manager and closes nothing. So the keys always go through
# the server, as a keyboard's do, and only into the focused window.
press() {  # press WINDOW KEYS
    wait_until "window $1 to hold the focus for $2" window_focused "$1"
    remember_screen
    timeout "$wait_seconds" xdotool key "$2" || fail "could not press $2 in window $1"
}

# A PNG in $shots: the window with its frame and whatever lies over it, or
# the whole screen without WINDOW.
screenshot() {  # screenshot NAME [WINDOW]
    local crop=()
    if [ -n "${2:-}" ]; then
        local x y w h left right top bottom
        read -r x y w h < <(client_geometry "$2")
        read -r left right top bottom < <(frame_extents "$2")
        crop=(-crop "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))")
    fi
    mkdir -p "$shots"
    import -silent -window root "${crop[@]}" "$shots/$1.png" || fail "no screenshot $1"
}

# --- the layout, in client coordinates ------------------------------------------

readonly start_button='404 340'
readonly quit_button='404 380'

directory_row() { echo "60 $((56 + 1 + 16 * $1 + 8))"; }  # directory_row INDEX
file_row() { echo "60 $((160 + 1 + 13 * $1 + 6))"; }       # file_row INDEX

# The index of a directory's first subdirectory row: "/" and one ancestor
# row per component before it.
first_subdirectory_row() {  # first_subdirectory_row DIRECTORY
    local slashes=${1//[!\/]/}
    echo $((${#slashes} + 1))
}

# --- checks from outside --------------------------------------------------------

expect_bytes() {  # expect_bytes FILE BYTES
    printf '%s' "$2" >"$work/expected"
    cmp "$work/expected" "$1" || fail "$1 does not hold exactly '$2'"
}

expect_same_file() {  # expect_same_file EXPECTED ACTUAL
    cmp "$1" "$2" || fail "$2 has changed"
}

expect_names() {  # expect_names DIRECTORY NAME...
    local actual expected
    actual=$(cd "$1" && LC_ALL=C ls -A)
    expected=$(printf '%s\n' "${@:2}" | LC_ALL=C sort)
    [ "$actual" = "$expected" ] || fail "$1 holds [${actual//$'\n'/ }], not [${expected//$'\n'/ }]"
}

records() { find "$work/records" -name '*.rec'; }
record_written() { [ -n "$(records)" ]; }

# The emulator has been started once more, in CWD with exactly ARGUMENTS
# (argv[0] first). Checked records are removed, so each start is seen once.
expect_start() {  # expect_start CWD ARGUMENT...
    wait_until "the emulator to start" record_written
    local found
    found=$(records)
    [ "$(echo "$found" | wc -l)" -eq 1 ] || fail "the emulator started more than once: $found"
    printf '%s\0' "$@" >"$work/expected"
    cmp "$work/expected" "$found" ||
        fail "the emulator's start differs: $(tr '\0' '|' <"$found"), not $(tr '\0' '|' <"$work/expected")"
    rm -f "$found"
}

expect_no_more_starts() {
    [ -z "$(ls -A "$work/records")" ] || fail "unexpected emulator starts: $(ls -A "$work/records")"
}

# Programs that QMel started and that still run: found by their working
# directory inside this journey's own directory, so only ours (the window
# manager works in the journey's home).
started_programs() {
    [ -n "$work" ] || return 0
    local proc cwd
    for proc in /proc/[0-9]*; do
        case ${proc#/proc/} in "$$" | "${qmel_pid:-}" | "${wm_pid:-}" | "${xvfb_pid:-}") continue ;; esac
        cwd=$(readlink "$proc/cwd" 2>/dev/null) || continue
        case $cwd in "$work" | "$work"/*) echo "${proc#/proc/}" ;; esac
    done
}

none_started_running() { [ -z "$(started_programs)" ]; }

# Waits for what QMel started to end by itself; end_session stops whatever
# is left by its PID.
wait_for_started_programs_to_end() {
    wait_longer_until "$dosbox_wait_seconds" "the programs QMel started to end" none_started_running
}

install_emulator() {  # install_emulator DIRECTORY
    mkdir -p "$1"
    cp "$recorder" "$1/dboy.exe"
}
