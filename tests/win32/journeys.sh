#!/usr/bin/env bash
# journeys.sh JOURNEY QMEL.EXE DBOY.EXE SCREENSHOT-DIRECTORY WINE-RUN STATE-DIRECTORY [PROBE.EXE]
# One journey of a user through the Windows program under Wine, on a private
# X server with openbox, driven by real pointer and key events and checked
# from outside: the settings files, what the recorder dboy.exe saw, the exit
# code. The journeys share one Wine prefix (WINE-RUN's STATE-DIRECTORY) and
# run one at a time; each ends the prefix's wineserver, so the next one's
# Wine starts on its own display. JOURNEY "prepare" makes the prefix.
# Every step waits for a state the program has reached, read from outside:
# the X server's focus and window list, and the window's controls as
# PROBE.EXE, another Windows process on the same desktop, reads them.
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/../e2e/lib.sh"

journey=$1 qmel_exe=$2 recorder=$3 shots=$4 wine_run=$5 wine_state=$6 probe_exe=${7:-}

# The name Wine gives a Unix path: drive Z: is the root.
windows_path() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }

wine_prefix() { cat "$wine_state/prefix"; }

end_wine() {
    local prefix
    prefix=$(wine_prefix 2>/dev/null) || return 0
    WINEPREFIX=$prefix wineserver -k 2>/dev/null
    WINEPREFIX=$prefix wineserver -w 2>/dev/null
}

# The shared session end, with Wine ended first.
end_session() {
    set +e
    stop "$qmel_pid"
    end_wine
    stop "$wm_pid"
    stop "$xvfb_pid"
    [ -n "$work" ] && rm -rf "$work"
}

# Wine's first program on a fresh wineserver brings up Wine's own services,
# which takes long on a loaded machine: the recorder, run to its end, does
# that before the program's windows are awaited.
# Rarely, under load, that first run ends at once with a failure, as a
# wineserver of the journey before may still be going; it is no part of
# what a journey checks, so it runs once more when that server has ended.
start_wine() {
    mkdir "$work/warm-up"
    local status=0
    warm_up || status=$?
    [ "$status" -eq 0 ] && return 0
    echo "Wine's first run ended with $status: once more when the wineserver has ended" >&2
    WINEPREFIX=$(wine_prefix 2>/dev/null) wineserver -w 2>/dev/null || true
    warm_up || fail "Wine did not run the recorder (exit $?; the first run's $status)"
}
warm_up() {
    QMEL_RECORDER_DIR=$(windows_path "$work/warm-up") "$wine_run" "$wine_state" "$recorder"
}

# The first window of a journey; Wine may still be settling.
readonly first_window_seconds=120
wait_for_first_window() {  # wait_for_first_window TITLE
    local deadline=$((SECONDS + first_window_seconds))
    until window_shown "$1"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "waited ${first_window_seconds} s for a window titled '$1'"
        sleep 0.1
    done
    wait_until "window '$1' to get the focus" window_active "$found_window"
    echo "$found_window"
}

# What the window shows, as another Windows process reads it (see
# window_probe.cpp); nothing while the window is not there.
probe() {  # probe REQUEST [CONTROL]
    [ -n "$probe_exe" ] || fail "no window probe given"
    "$wine_run" "$wine_state" "$probe_exe" "$@" 2>/dev/null | tr -d '\r'
}
control_text_is() { [ "$(probe text "$1")" = "$2" ]; }         # control_text_is CONTROL TEXT
list_selects() { [ "$(probe selected "$1")" = "$2" ]; }        # list_selects LIST ROW
list_rows() { [ "$(probe rows "$1")" = "$2" ]; }               # list_rows LIST COUNT
expect_text() {  # expect_text CONTROL TEXT: waits for CONTROL to show TEXT
    wait_until "$1 to show '$2' (it shows '$(probe text "$1")')" control_text_is "$1" "$2"
}

# The only window on the screen is WINDOW, and it is the active one, both for
# the X server (it holds the input focus) and for Windows: a program that the
# window started has taken its own windows (Wine's console) away again.
managed_windows() { xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*' | wc -l; }
window_alone_and_active() {
    window_focused "$1" && [ "$(managed_windows)" -eq 1 ] && [ "$(probe active)" = yes ]
}

window_alone() { [ "$(managed_windows)" -eq 1 ] && [ -n "$(visible_window "$main_title")" ]; }
managed_window_names() {  # for a failure's message: each window's id, title and class
    local id
    for id in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*'); do
        printf '%s %s %s; ' "$id" "$(xprop -id "$id" _NET_WM_NAME 2>/dev/null | sed 's/.* = //')" \
            "$(xprop -id "$id" WM_CLASS 2>/dev/null | sed 's/.* = //')"
    done
}
window_state() {  # for a failure's message
    echo "X focus $(xdotool getwindowfocus -f 2>/dev/null), active $(xdotool getactivewindow 2>/dev/null)," \
        "$(managed_windows) windows, Windows' active one is the main window: $(probe active)"
}

# Makes WINDOW the active one again once every other window has gone, as a
# user does: a window that the window manager did not activate again when
# the emulator's window closed is activated by a click on its title bar.
activate_window() {  # activate_window WINDOW
    local deadline=$((SECONDS + wait_seconds))
    until window_alone; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            screenshot other-windows-stayed
            fail "waited $wait_seconds s for the other windows to go ($(window_state)): $(managed_window_names)"
        fi
        sleep 0.1
    done
    if ! window_alone_and_active "$1"; then
        local x y w h left right top bottom
        read -r x y w h < <(client_geometry "$1")
        read -r left right top bottom < <(frame_extents "$1")
        timeout "$wait_seconds" xdotool mousemove $((x + w / 2)) $((y - top / 2)) click 1 ||
            fail "xdotool could not click"
    fi
    wait_until "window $1 to be alone and active ($(window_state))" window_alone_and_active "$1"
}

# Clicks as lib.sh's click does, once WINDOW is alone and active: a click
# that came while another window lay over it, or that only activated it,
# would not reach the control.
click_window() {  # click_window WINDOW POINT [COUNT]
    activate_window "$1"
    click "$@"
}

start_qmel() {  # start_qmel START-UP-DIRECTORY
    (cd "$1" && exec "$wine_run" "$wine_state" "$qmel_exe") >"$work/qmel.log" 2>&1 &
    qmel_pid=$!
}

# The emulator has been started once more: in CWD (a Windows path) with
# exactly COMMAND-LINE, as GetCommandLineA() gave it to the recorder.
expect_windows_start() {  # expect_windows_start CWD COMMAND-LINE
    wait_until "the emulator to start" record_written
    local found
    found=$(records)
    [ "$(echo "$found" | wc -l)" -eq 1 ] || fail "the emulator started more than once: $found"
    printf '%s\0%s\0' "$1" "$2" >"$work/expected"
    cmp "$work/expected" "$found" ||
        fail "the emulator's start differs: [$(tr '\0' '|' <"$found")], not [$(tr '\0' '|' <"$work/expected")]"
    echo "recorded: $(tr '\0' '|' <"$found")"
    rm -f "$found"
    # The emulator, a console program, had a console window of its own, which
    # took the activation: it goes with the emulator, and only then is the
    # main window alone and active again.
    local pid
    pid=$(basename "$found" .rec)
    wait_until "the emulator (process $pid) to end" emulator_ended "$pid"
}
emulator_ended() { [ "$(probe ended "$1")" = yes ]; }

# The client area lies where a Win32 frame put at the described outer corner
# (261, 134) puts it: Wine's fixed frame is 3 pixels wide, its caption 19 high.
expect_window_place() {  # expect_window_place WINDOW
    local x y w h
    read -r x y w h < <(client_geometry "$1")
    [ "$x $y $w $h" = "264 156 536 427" ] ||
        fail "the client area is at $x,$y and $w by $h, not at 264,156 and 536 by 427"
}

# Counts the replacements of each settings file in DIRECTORY while the
# program runs: watch_saves starts, saves_seen NAME gives the count.
watch_saves() {  # watch_saves DIRECTORY
    : >"$work/watch.err"
    inotifywait -m -q -e close_write -e moved_to --format '%e %f' "$1" >"$work/watch.log" 2>"$work/watch.err" &
    watch_pid=$!
    # -q still reports the watches being set up: wait for that state.
    inotifywait_ready() { kill -0 "$watch_pid" 2>/dev/null && [ -e "/proc/$watch_pid/fdinfo" ] &&
        grep -q inotify /proc/"$watch_pid"/fdinfo/* 2>/dev/null; }
    wait_until "inotifywait to watch $1" inotifywait_ready
}
saves_seen() {  # saves_seen NAME
    grep -c " $1\$" "$work/watch.log" || true
}

# The window's own suite, in-process, on this desktop.
window_tests() {
    (cd "$work" && "$wine_run" "$wine_state" "$qmel_exe") || fail "the window's suite failed"
}

prepare() {
    local records=$work/records
    QMEL_RECORDER_DIR=$(windows_path "$records") "$wine_run" "$wine_state" "$recorder" ||
        fail "the recorder did not run under Wine"
    [ -n "$(records)" ] || fail "the recorder wrote no record"
}

# An empty start-up directory: the window opens in its place; Quit writes
# both files there, the emulator directory with backslashes.
first_run() {
    local start=$work/start
    mkdir "$start"
    start_qmel "$start"
    local window
    window=$(wait_for_first_window "$main_title")
    expect_window_place "$window"
    screenshot win32_first_run "$window"
    watch_saves "$start"
    click_window "$window" "$quit_button"
    expect_exit 0
    stop "$watch_pid" || true  # inotifywait ends by the signal
    [ "$(saves_seen QMel_DBoyPath.ini)" = 1 ] && [ "$(saves_seen Qmel_DBoyRoms.ini)" = 1 ] ||
        fail "Quit did not write the settings exactly once: $(tr '\n' ';' <"$work/watch.log")"
    expect_names "$start" QMel_DBoyPath.ini Qmel_DBoyRoms.ini
    expect_bytes "$start/QMel_DBoyPath.ini" "$(windows_path "$start")"
    expect_bytes "$start/Qmel_DBoyRoms.ini" ""
}

# Stored emulator and ROM directories: a double-click and Start each run
# dboy.exe once, in the ROM directory, with the emulator's command line.
launch() {
    local start=$work/start emulator=$work/emu roms=$work/roms
    mkdir "$start" "$emulator" "$roms"
    cp "$recorder" "$emulator/dboy.exe"
    touch "$roms/a b.gb" "$roms/Zelda.GBC" "$roms/notes.txt"
    local emulator_w roms_w
    emulator_w=$(windows_path "$emulator") roms_w=$(windows_path "$roms")
    printf '%s' "$emulator_w" >"$start/QMel_DBoyPath.ini"
    printf '%s' "$roms_w" >"$start/QMel_DBoyRoms.ini"

    start_qmel "$start"
    local window
    window=$(wait_for_first_window "$main_title")
    expect_text Edit1 '*.zip;*.gb;*.gbc'
    click_window "$window" "$(file_row 0)" 2
    expect_windows_start "$roms_w" "$emulator_w\\dboy.exe -verbose 0 \"a b.gb\""
    # The emulator's console window has come and gone: the row's click now
    # reaches the list.
    click_window "$window" "$(file_row 1)"
    wait_until "the file list to select row 1" list_selects FileListBox1 1
    expect_text Edit1 Zelda.GBC
    click_window "$window" "$start_button"
    expect_windows_start "$roms_w" "$emulator_w\\dboy.exe -verbose 0 \"Zelda.GBC\""
    screenshot win32_launch "$window"
    click_window "$window" "$quit_button"
    expect_exit 0
    expect_no_more_starts
    expect_names "$emulator" QMel_DBoyPath.ini Qmel_DBoyRoms.ini dboy.exe
    expect_bytes "$emulator/QMel_DBoyPath.ini" "$emulator_w"
    expect_bytes "$emulator/Qmel_DBoyRoms.ini" "$roms_w"
}

# Enter on a selected directory row opens it; the file list follows and a
# double-click starts dboy.exe there; closing keeps that directory.
browse_and_close() {
    local start=$work/start
    mkdir -p "$start/sub"
    cp "$recorder" "$start/dboy.exe"
    touch "$start/sub/tetris.gb"
    local start_w
    start_w=$(windows_path "$start")
    start_qmel "$start"
    local window
    window=$(wait_for_first_window "$main_title")
    # The rows: the drive's root, one per component, then the subdirectories.
    local separators=${start_w//[!\\]/}
    local sub_row=$((${#separators} + 1))
    click_window "$window" "$(directory_row "$sub_row")"
    wait_until "the directory list to select row $sub_row" list_selects DirectoryListBox1 "$sub_row"
    press "$window" Return
    expect_text Memo2 "$start_w\\sub"
    wait_until "the file list to show tetris.gb alone" list_rows FileListBox1 1
    click_window "$window" "$(file_row 0)" 2
    expect_windows_start "$start_w\\sub" "$start_w\\dboy.exe -verbose 0 \"tetris.gb\""
    activate_window "$window"
    screenshot win32_browse_and_close "$window"
    click_close_button "$window"
    expect_exit 0
    expect_no_more_starts
    expect_bytes "$start/QMel_DBoyPath.ini" "$start_w"
    expect_bytes "$start/Qmel_DBoyRoms.ini" "$start_w\\sub"
}

# Alt+F4 closes through the close sequence: each file is written once, and
# the program ends with exit code 0.
close_with_alt_f4() {
    local start=$work/start
    mkdir "$start"
    start_qmel "$start"
    local window
    window=$(wait_for_first_window "$main_title")
    watch_saves "$start"
    screenshot win32_close_with_alt_f4 "$window"
    press "$window" alt+F4
    expect_exit 0
    stop "$watch_pid" || true  # inotifywait ends by the signal
    [ "$(saves_seen QMel_DBoyPath.ini)" = 1 ] && [ "$(saves_seen Qmel_DBoyRoms.ini)" = 1 ] ||
        fail "the settings were not written exactly once: $(tr '\n' ';' <"$work/watch.log")"
    expect_bytes "$start/QMel_DBoyPath.ini" "$(windows_path "$start")"
}

# The stored emulator directory is gone: closing shows the failure box and
# keeps the window; then Windows ends the session, which ends the program
# with exit code 0 and without saving.
save_fails() {
    local start=$work/start
    mkdir "$start"
    local missing_w
    missing_w=$(windows_path "$work/missing")
    printf '%s' "$missing_w" >"$start/QMel_DBoyPath.ini"
    cp -p "$start/QMel_DBoyPath.ini" "$work/"

    start_qmel "$start"
    local window box
    window=$(wait_for_first_window "$main_title")
    press "$window" alt+F4
    box=$(wait_for_window "$box_title")
    screenshot win32_save_fails
    press "$box" Return
    wait_for_window_gone "$box_title"
    expect_running
    [ "$(visible_window "$main_title")" = "$window" ] || fail "the main window has gone"

    # Wine's 64-bit loader, as qmel.exe's: Debian's "wine" takes the 32-bit
    # one, which not every machine can run.
    "$wine_run" "$wine_state" --wine64 wineboot --end-session >/dev/null 2>&1 ||
        fail "Wine could not end the session"
    expect_exit 0
    expect_names "$start" QMel_DBoyPath.ini
    expect_same_file "$work/QMel_DBoyPath.ini" "$start/QMel_DBoyPath.ini"
    [ ! -e "$work/missing" ] || fail "the missing emulator directory has appeared"
}

# The stored ROM directory is gone: the failure box shows before the main
# window; after OK the window opens in the start-up directory.
load_fails() {
    local start=$work/start
    mkdir "$start"
    printf '%s' "$(windows_path "$work/gone")" >"$start/QMel_DBoyRoms.ini"
    start_qmel "$start"
    local box window
    box=$(wait_for_first_window "$box_title")
    expect_no_window "$main_title"
    screenshot win32_load_fails-box
    press "$box" Return
    window=$(wait_for_window "$main_title")
    screenshot win32_load_fails "$window"
    click_window "$window" "$quit_button"
    expect_exit 0
    expect_bytes "$start/QMel_DBoyPath.ini" "$(windows_path "$start")"
    expect_bytes "$start/QMel_DBoyRoms.ini" "$(windows_path "$work/gone")"
}

# The pixels of a rectangle of the screen, as text to compare.
screen_pixels() {  # screen_pixels X Y WIDTH HEIGHT
    import -window root -crop "$3x$4+$1+$2" -depth 8 rgb:- | od -An -tx1 | tr -d ' \n'
}

# In a Wine virtual desktop, one X window that holds all of Wine's windows, a
# maximize draws the status bar whole: panel 0's text and bevel as in the
# normal state, and panel 1's text centred in its new width.
maximize_in_virtual_desktop() {
    local start=$work/start
    mkdir "$start"
    export QMEL_PROBE_DESKTOP=QMel
    (cd "$start" && exec "$wine_run" "$wine_state" --wine64 explorer /desktop=QMel,1024x768 \
        "$(windows_path "$qmel_exe")") >"$work/qmel.log" 2>&1 &
    qmel_pid=$!
    local desktop dx dy
    desktop=$(wait_for_first_window "QMel - Wine desktop")
    read -r dx dy _ _ < <(client_geometry "$desktop")
    window_probed() { probe client >/dev/null; }
    wait_until "the window on the virtual desktop" window_probed

    # The bar's two looks in a client area of width W and height H at X, Y:
    # panel 0 whole, and 80 pixels around the middle of panel 1.
    local x y w h
    panel_0() { screen_pixels "$((dx + x))" "$((dy + y + h - 19))" 50 19; }
    panel_1_middle() {  # panel_1_middle [SHIFT]
        screen_pixels "$((dx + x + 50 + (w - 50) / 2 - 40 + ${1:-0}))" "$((dy + y + h - 19))" 80 19
    }
    read -r x y w h < <(probe client)
    [ "$w $h" = "536 427" ] || fail "the client area is $w by $h, not 536 by 427"
    # Drawn: the text is on panel 0 and stays.
    local normal_0='' normal_1=''
    panel_0_drawn() {
        local now
        now=$(panel_0)
        [ "$now" = "$normal_0" ] && fold -w 6 <<<"$now" | grep -q -x 000000 && return 0
        normal_0=$now
        return 1
    }
    wait_until "the status bar to be drawn" panel_0_drawn
    normal_1=$(panel_1_middle)
    screenshot win32_maximize_in_virtual_desktop-normal

    probe maximize
    zoomed() { [ "$(probe zoomed)" = yes ]; }
    wait_until "the window to be maximized" zoomed
    read -r x y w h < <(probe client)
    [ "$w" -gt 536 ] && [ "$h" -gt 427 ] || fail "the maximized client area is $w by $h"
    # Centred in a width one pixel odder, the text may lie one pixel aside.
    bar_drawn_whole() {
        [ "$(panel_0)" = "$normal_0" ] || return 1
        local shift
        for shift in 0 -1 1; do
            [ "$(panel_1_middle "$shift")" = "$normal_1" ] && return 0
        done
        return 1
    }
    local deadline=$((SECONDS + wait_seconds))
    until bar_drawn_whole; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            screenshot win32_maximize_in_virtual_desktop-failed
            fail "the maximized window's status bar is not drawn as in the normal state (see the screenshot)"
        fi
        sleep 0.1
    done
    screenshot win32_maximize_in_virtual_desktop
}

case $journey in
prepare | window_tests | first_run | launch | browse_and_close | close_with_alt_f4 | save_fails | load_fails | \
    maximize_in_virtual_desktop) ;;
*) fail "no journey '$journey'" ;;
esac
need_tool inotifywait inotify-tools
start_session
export QMEL_RECORDER_DIR
QMEL_RECORDER_DIR=$(windows_path "$work/records")
[ "$journey" = prepare ] || start_wine
"$journey"
echo "PASS: $journey"
