# shellcheck shell=bash disable=SC2154  # variables from orca.sh and lib.sh
# The journey that orca.sh runs: what Orca says, line by line, as a user
# who cannot see the screen starts QMel, presses Start, walks the window
# by keyboard and meets a failure box. Each step waits for the line Orca
# speaks (its debug log's "SPEECH OUTPUT" lines, in order), never for time.

# Where the transcript has been read up to: each expected line is looked
# for after the one heard before it.
read_up_to=0

# The line number of the first line after read_up_to that Orca spoke as
# exactly TEXT (Orca ends a phrase with a full stop where it pauses), or
# beginning with TEXT when it ends in "*".
spoken_at() {  # spoken_at TEXT
    orca_running
    local line="SPEECH OUTPUT: '$1'"
    [[ $1 == *'*' ]] && line="SPEECH OUTPUT: '${1%'*'}"
    awk -v from="$read_up_to" -v line="$line" \
        'NR > from && index($0, line) { print NR; exit }' "$transcript" 2>/dev/null
}
orca_running() {
    kill -0 "$orca_pid" 2>/dev/null || fail "Orca has ended: $(tail -n 20 "$work/orca.out")"
}
found_at=
heard() {  # shellcheck disable=SC2317  # called by wait_until
    found_at=$(spoken_at "$1")
    [ -n "$found_at" ]
}
# What Orca has said since the last line heard, for a failure's message.
said_since() {  # said_since LINE
    awk -v from="$1" 'NR > from && /SPEECH OUTPUT:/ { sub(/.*SPEECH OUTPUT: /, ""); print "  " $0 }' "$transcript"
}

# QMEL_ORCA_GO_ON=1 goes on past a line not heard (waiting 10 s for each),
# to hear the whole journey on a program that fails it; the journey fails
# at its end.
missed=0
expect_heard() {  # expect_heard TEXT...: each, in this order
    local text deadline seconds=$wait_seconds
    [ -z "${QMEL_ORCA_GO_ON:-}" ] || seconds=10
    for text in "$@"; do
        deadline=$((SECONDS + seconds))
        until heard "$text"; do
            if [ "$SECONDS" -ge "$deadline" ]; then
                [ -n "${QMEL_ORCA_GO_ON:-}" ] || fail "waited $wait_seconds s for Orca to say '$text'; it said:
$(said_since 0)"
                echo "NOT HEARD: '$text'"
                missed=$((missed + 1))
                continue 2
            fi
            sleep 0.1
        done
        read_up_to=$found_at
    done
}

# Presses KEYS in the focused window, once Orca has said all it was about to.
keys() {  # keys WINDOW KEY...
    local key
    for key in "${@:2}"; do
        press "$1" "$key"
    done
}

# How often Orca has said TEXT, in the whole transcript.
times_heard() {  # times_heard TEXT
    grep -cF "SPEECH OUTPUT: '$1'" "$transcript" || true
}

expect_heard_once() {  # expect_heard_once TEXT
    local count
    count=$(times_heard "$1")
    [ "$count" -eq 1 ] && return
    [ -n "${QMEL_ORCA_GO_ON:-}" ] || fail "Orca said '$1' $count times, not once:
$(said_since 0)"
    echo "HEARD $count TIMES: '$1'"
    missed=$((missed + 1))
}

# Fails when Orca said anything beginning with one of TEXTS after line FROM.
not_said_since() {  # not_said_since FROM TEXT...
    local text said
    for text in "${@:2}"; do
        said=$(awk -v from="$1" -v text="SPEECH OUTPUT: '$text" 'NR > from && index($0, text)' "$transcript")
        [ -z "$said" ] && continue
        [ -n "${QMEL_ORCA_GO_ON:-}" ] || fail "Orca said what the focus is not in:
$said"
        echo "SAID: $said"
        missed=$((missed + 1))
    done
}

# --- the journey -----------------------------------------------------------

wait_until "Orca to start" heard "Screen reader on."
read_up_to=$found_at

start=$work/start
mkdir -p "$start/games/gb" "$start/roms"
start_qmel "$start"
window=$(wait_for_window "$main_title")

# The window, the group, the focused button by name and role, its hint.
expect_heard "$main_title*" "Controls panel." "Start push button." "Start Dboy."

# A start without dboy.exe: the reason in panel 1 is spoken, once, and the
# focus stays on Start: Tab goes on to the file-name edit in its group.
keys "$window" space
reason="dboy.exe not found in $start"
expect_heard "$reason."
keys "$window" Tab
expect_heard "FileManager panel." "File name text."
expect_heard_once "$reason."

# Word by word through the mask in the file-name edit, as Orca reads it
# (Qt's own word finder loops for ever on it, and the window with it).
# Control is held down over the moves, as a user holds it: Orca takes a
# caret move for a move by words only while it sees Control down. The
# first word is the one Orca asks for at the caret; after it, Orca says
# what the caret passed over.
keys "$window" End
expect_heard "Text unselected."
timeout "$wait_seconds" xdotool keydown ctrl || fail "could not hold Control down"
keys "$window" Left
expect_heard "gbc"
keys "$window" Left
expect_heard ";*."
keys "$window" Right
expect_heard ";*."
keys "$window" Right
expect_heard "gbc"
timeout "$wait_seconds" xdotool keyup ctrl || fail "could not let Control go"

# The drive box says its drive, as shown; its rows are said without empty
# brackets and with their kind: the list opened, its last row, the
# journey's data disk, and its first, the root; neither has a label here.
# Only the row moved to is said.
keys "$window" Tab
expect_heard "Drive combo box." "/"
keys "$window" alt+Down
expect_heard "List with*"
drives=$(sed -n "${read_up_to}s/.*SPEECH OUTPUT: 'List with \([0-9]*\) item.*/\1/p" "$transcript")
[ "${drives:-0}" -ge 2 ] ||
    fail "the drive box lists ${drives:-no} drive(s); the journey's data disk $data_disk is not among them"
keys "$window" End
expect_heard "$data_disk." "hard disk."
keys "$window" Home
expect_heard "/" "hard disk."
keys "$window" Escape
expect_heard "Drive combo box." "/"

# The directory list: the current row said as the focus comes in, each row
# with its kind and level, and Enter on a subfolder heard as the folder now
# open.
components=${start//[!\/]/}
level=${#components}  # of the start-up directory's parent; the root is 1
parent=$(basename "$(dirname "$start")")
keys "$window" Tab
expect_heard "Directories." "List with*" "start." "current folder, level $((level + 1))."
keys "$window" Up
expect_heard "$parent." "open folder, level $level."
keys "$window" Down
expect_heard "start." "current folder, level $((level + 1))."
keys "$window" Down
expect_heard "games." "subfolder, level $((level + 2))."
keys "$window" Return
expect_heard "games." "current folder, level $((level + 2))."
keys "$window" Down
expect_heard "gb." "subfolder, level $((level + 3))."

# Enter on Start with a DOS program there and a file name that DOS cannot
# reach: the reason is spoken.
{
    printf 'MZ'
    head -c 62 /dev/zero
} >"$start/dboy.exe"
keys "$window" shift+Tab shift+Tab
expect_heard "File name text."
timeout "$wait_seconds" xdotool type 'x"y.gb' || fail "could not type the file name"
keys "$window" shift+Tab
expect_heard "Controls panel." "Start push button." "Start Dboy."
keys "$window" Return
if command -v dosbox >/dev/null; then
    expect_heard 'no DOS name can reach x"y.gb.'
else
    expect_heard "DOSBox is not installed: sudo apt install dosbox."
fi

# Nothing was ever heard as "Status bar statusbar", with empty brackets, or
# the "...Loading..." that a start shows before its outcome.
if grep -E "SPEECH OUTPUT: '.*(Status bar|\[\]|Loading)" "$transcript"; then
    [ -n "${QMEL_ORCA_GO_ON:-}" ] || fail "Orca said the lines above"
    missed=$((missed + 1))
fi

# The file-name edit holds x"y.gb now. A new drive chosen in the closed
# drive box is said as its row, as in the open list; and what the focus is
# not in stays silent: the directory list that follows the drive, and the
# edit that takes the mask again, as it does after Enter on a folder.
keys "$window" Tab Tab
expect_heard "Drive combo box." "/"
from=$read_up_to
keys "$window" End
expect_heard "$data_disk." "hard disk."
keys "$window" Home
expect_heard "/" "hard disk."
keys "$window" Tab
expect_heard "Directories." "List with*" "games." "current folder, level $((level + 2))."
keys "$window" Down
expect_heard "gb." "subfolder, level $((level + 3))."
keys "$window" Return
expect_heard "gb." "current folder, level $((level + 3))."
keys "$window" Up
expect_heard "games." "open folder, level $((level + 2))."
not_said_since "$from" "*.zip" "data." "current folder, level 4."

# A stored ROM directory that is gone: the failure box is read whole as an
# alert, and OK brings back the window.
keys "$window" alt+F4
expect_exit 0
printf '%s' "$start/gone" >"$start/QMel_DBoyRoms.ini"
: >"$start/tetris.gb"
start_qmel "$start"
box=$(wait_for_window "QMel v1.2")
expect_heard "alert QMel v1.2." "File not found: $start/gone." "OK push button."
keys "$box" Return
window=$(wait_for_window "$main_title")
expect_heard "Start push button."

# Round the keyboard ring: every control by name and role, the buttons'
# hints, and each group said as the focus enters it.
keys "$window" Tab
expect_heard "FileManager panel." "File name text."
keys "$window" Tab
expect_heard "Drive combo box." "/"
keys "$window" Tab
expect_heard "Directories." "List with*" "start." "current folder, level $((level + 1))."
keys "$window" Tab
expect_heard "Files." "List with 1 item." "tetris.gb."
keys "$window" Tab
expect_heard "About panel." "MailToMe push button." "Send email to author."
keys "$window" Tab
expect_heard "Controls panel." "Quit push button." "Exit QMel."
keys "$window" Tab
expect_heard "Config panel." "DBoyPath text."
keys "$window" Tab
expect_heard "GameboyRoms text."
keys "$window" Tab
expect_heard "About panel." "About read only text."

# The status bar, read by Orca's command (Orca+KP_Enter twice; the first
# press says the title): its role once, then its panels. The About memo has
# the focus, where a key that Qt hands on when Orca answers late does nothing.
timeout "$wait_seconds" xdotool key --delay 50 Insert+KP_Enter Insert+KP_Enter ||
    fail "could not press Insert+KP_Enter"
expect_heard "statusbar." "Status." "...Ready..."
keys "$window" Tab
expect_heard "Controls panel." "Start push button." "Start Dboy."

keys "$window" alt+F4
expect_exit 0
echo "Orca said:"
said_since 0
[ "$missed" -eq 0 ] || fail "$missed lines were not heard"
echo "PASS: what Orca says"
