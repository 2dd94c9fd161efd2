#!/usr/bin/env bash
# options.sh QMEL SCREENSHOT-DIRECTORY
# The program reads no command-line option, Qt's own included: started with
# -geometry, -reverse or -platform, the window opens where it opens without
# them, at its size, and looks the same pixel for pixel.
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

qmel=$1 shots=$2
start_session
start=$work/start
mkdir "$start"

# The client area's pixels, as a checksum.
picture_sum() {  # picture_sum WINDOW
    local x y w h
    read -r x y w h < <(client_geometry "$1")
    import -silent -window root -crop "${w}x${h}+${x}+${y}" +repage -depth 8 rgb:- 2>/dev/null | md5sum
}

looks_as_without_options() {  # looks_as_without_options WINDOW
    [ "$(client_geometry "$1")" = "$plain_geometry" ] && [ "$(picture_sum "$1")" = "$plain_picture" ]
}

# Opens the window with ARGUMENTS, the pointer away from it; sets window.
open_with() {  # open_with ARGUMENT...
    xdotool mousemove 1023 767 || fail "xdotool could not move the pointer"
    start_qmel "$start" "$@"
    window=$(wait_for_window "$main_title")
}

close_window() {
    press "$window" alt+F4
    expect_exit 0
}

open_with
plain_geometry=$(client_geometry "$window")
plain_picture=$(picture_sum "$window")
read -r _ _ w h <<<"$plain_geometry"
[ "$w $h" = "536 427" ] || fail "the client area is $w by $h, not 536 by 427"
screenshot options-none "$window"
close_window

for options in "-geometry 300x200+10+10" "-reverse" "-platform offscreen" "-style windows -reverse"; do
    # shellcheck disable=SC2086  # each word is one argument
    open_with $options
    # Waits for the state, as a window is painted in steps; says what differs.
    deadline=$((SECONDS + wait_seconds))
    until looks_as_without_options "$window"; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            screenshot "options${options// /_}" "$window"
            fail "qmel $options: the client area is at $(client_geometry "$window"), not $plain_geometry, or looks otherwise (screenshots in $shots)"
        fi
        sleep 0.1
    done
    close_window
done
echo "PASS: -geometry, -reverse, -platform and -style change nothing"
