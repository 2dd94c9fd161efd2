#!/usr/bin/env bash
# slow-folders.sh JOURNEY QMEL RECORDER SCREENSHOT-DIRECTORY SLOWFS
# The last ROM folder on a file system that is slow or does not answer at
# all (slowfs, a FUSE file system of the tests' own: 10,000 ROM names whose
# listing gives no types): the window shows, answers a key and Quit whatever
# the folder does, and once the folder has answered, its lists are exactly
# those of the same names in a plain folder at the same place. hung_drive:
# a disk under /media whose FUSE daemon does not answer, in a mount
# namespace of the journey's own: the drive box is built without waiting
# for it and lists it.
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

# Far below what the old window took (10,000 names looked at one by one,
# 5 ms each: 50 s and more, or never for a folder that does not answer),
# far above what a loaded machine needs to show a window.
readonly answer_seconds=15
readonly games=10000

# The FUSE device, made when the kernel has the module but no device node.
need_fuse() {
    [ "$(id -u)" -eq 0 ] || skip "mounting the slow file system needs root"
    if [ ! -c /dev/fuse ]; then
        modprobe fuse 2>/dev/null || true
        [ -c /dev/fuse ] || mknod -m 666 /dev/fuse c 10 229 2>/dev/null || true
    fi
    [ -c /dev/fuse ] || skip "no /dev/fuse, and neither modprobe fuse nor mknod could make it"
    [ -x "$slowfs" ] || skip "slowfs was not built"
}

roms=
slowfs_pid=

mounted() { grep -q " ${roms} .* - fuse\.slowfs " /proc/self/mountinfo; }

# Serves ROMS with DELAY-MS per request; with GATE, nothing until GATE exists.
mount_slow_folder() {  # mount_slow_folder DELAY-MS [GATE]
    "$slowfs" "$roms" "$games" "$@" >"$work/slowfs.log" 2>&1 &
    slowfs_pid=$!
    # /proc/self/mountinfo: a look at the mount itself would wait on it.
    wait_until "the slow file system to be mounted" mounted
}

unmount_slow_folder() {
    [ -n "$slowfs_pid" ] || return 0
    # Whatever still waits on it is answered "not connected" once the
    # server has gone.
    [ -n "${gate:-}" ] && touch "$gate"
    umount -l "$roms" 2>/dev/null || true
    stop "$slowfs_pid" || true  # it ends by itself once unmounted
    slowfs_pid=
}

end_journey() {
    set +e
    unmount_slow_folder
    end_session
}

# Client-area crops: the file manager frame down to the file list's end
# (drive box and both lists), and the file-name edit below it, which the
# journeys type into.
readonly file_manager='264x352+8+8'
readonly file_name_edit='248x20+16+368'

crop() {  # crop WINDOW AREA OUTPUT
    client_picture "$1" | convert - -crop "$2" +repage "$3" 2>/dev/null
}

shows_as() {  # shows_as WINDOW AREA PICTURE
    crop "$1" "$2" "$work/now-area.miff" || return 1
    [ "$(compare -metric AE "$work/now-area.miff" "$3" null: 2>&1)" = 0 ]
}

differs_from() {  # differs_from WINDOW AREA PICTURE
    qmel_running || fail "qmel ended while it was to answer a key"
    ! shows_as "$@"
}

elapsed_since() {  # elapsed_since START: seconds, to the millisecond
    awk -v start="$1" -v now="$EPOCHREALTIME" 'BEGIN { printf "%.3f", now - start }'
}

# The file manager as the same names in a plain folder at the same place
# show it: at the top of the lists, and with the last file selected.
take_reference() {
    mkdir -p "$roms/saves" "$roms/Homebrew"
    (cd "$roms" && seq -f 'game%05g.gb' 0 $((games - 1)) | xargs touch &&
        touch notes.txt Zelda.GBC 'Tetris (World).zip' .hidden.gb)
    start_qmel "$start"
    local window
    window=$(wait_for_window "$main_title")
    crop "$window" "$file_manager" "$work/top.miff" || fail "cannot read the window"
    show_last_file "$window"
    crop "$window" "$file_manager" "$work/end.miff" || fail "cannot read the window"
    click "$window" "$quit_button"
    expect_exit 0
    find "$roms" -mindepth 1 -delete
}

show_last_file() {  # show_last_file WINDOW
    crop "$1" "$file_manager" "$work/before-end.miff"
    click "$1" "$(file_row 0)"
    press "$1" End
    wait_until "the last file to be selected" differs_from "$1" "$file_manager" "$work/before-end.miff"
}

# The window shows, and answers keys (Tab to the file-name edit, and x
# typed over its text), within answer_seconds of its start. Sets window.
window=
expect_answering_window() {
    local started=$EPOCHREALTIME
    start_qmel "$start"
    wait_longer_until "$answer_seconds" "the window to show while the folder is read" window_shown "$main_title"
    window=$found_window
    wait_longer_until "$answer_seconds" "the window to be painted" window_painted "$window"
    wait_longer_until "$answer_seconds" "the window to get the focus" window_focused "$window"
    echo "window shown after $(elapsed_since "$started") s"
    crop "$window" "$file_name_edit" "$work/edit.miff" || fail "cannot read the window"
    local pressed=$EPOCHREALTIME
    press "$window" Tab
    press "$window" x
    wait_longer_until "$answer_seconds" "the window to answer keys" differs_from "$window" "$file_name_edit" "$work/edit.miff"
    echo "keys answered after $(elapsed_since "$pressed") s"
}

expect_exact_lists() {  # expect_exact_lists WINDOW
    wait_until "the lists to show the folder" shows_as "$1" "$file_manager" "$work/top.miff"
    show_last_file "$1"
    shows_as "$1" "$file_manager" "$work/end.miff" || fail "the end of the file list differs"
    wait_for_directory "$roms"
}

# The window has gone and the program's own threads have ended. A thread
# whose request the file system has taken and not answered stays in the
# kernel until it is answered, even after a kill: the process is then a
# zombie until the folder answers (or the mount is aborted).
window_closed() {
    window_gone "$main_title" || return 1
    [ ! -e "/proc/$qmel_pid" ] || [ "$(cut -d' ' -f3 "/proc/$qmel_pid/stat")" = Z ]
}

# Quit ends the window at once and saves the settings, whatever the folder
# does; the program's exit status comes once the folder answers.
quit_at_once() {  # quit_at_once WINDOW
    local clicked=$EPOCHREALTIME
    click "$1" "$quit_button"
    wait_longer_until "$answer_seconds" "Quit to end the window" window_closed
    echo "Quit answered after $(elapsed_since "$clicked") s"
    expect_bytes "$start/QMel_DBoyRoms.ini" "$roms"
    [ -z "$gate" ] || touch "$gate"
    expect_exit 0
}

# No types and 5 ms a request: the window answers at once and fills.
slow_folder() {
    take_reference
    mount_slow_folder 5
    expect_answering_window
    screenshot slow_folder-reading "$window"
    expect_exact_lists "$window"
    screenshot slow_folder "$window"
    quit_at_once "$window"
}

# A folder that answers nothing: the window answers at once, fills when the
# folder answers, and a Quit while the folder still does not answer saves
# the settings and ends the program.
hung_folder() {
    take_reference
    gate=$work/gate
    mount_slow_folder 0 "$gate"
    expect_answering_window
    screenshot hung_folder-reading "$window"
    touch "$gate"
    expect_exact_lists "$window"
    click "$window" "$quit_button"
    expect_exit 0

    # Again, with nothing answered when Quit comes (a new mount: the kernel
    # kept the answers of the last).
    unmount_slow_folder
    rm -f "$gate"
    mount_slow_folder 0 "$gate"
    expect_answering_window
    quit_at_once "$window"
}

# A disk under /media that answers nothing, as a USB disk served by a hung
# FUSE daemon (ntfs-3g) does: the drive box looks at such a mount point to
# learn whether the user may enter it. The window shows and answers at once,
# the box lists the drive (a file manager shows it too), and choosing it
# enters it once it answers. A Quit while it still does not answer saves
# it as the ROM folder and ends the window.
hung_drive() {
    printf '%s' "$start" >"$start/QMel_DBoyRoms.ini"
    gate=$work/gate
    SLOWFS_SOURCE=/dev/qmel-hung mount_slow_folder 0 "$gate"
    local started=$EPOCHREALTIME
    start_qmel "$start"
    wait_longer_until "$answer_seconds" "the window to show while the drive does not answer" window_shown "$main_title"
    window=$found_window
    wait_longer_until "$answer_seconds" "the window to get the focus" window_focused "$window"
    echo "window shown after $(elapsed_since "$started") s"
    # Start holds the focus; the drive box is two steps on, and the hung
    # drive is its last row.
    press "$window" Tab
    press "$window" Tab
    press "$window" End
    screenshot hung_drive-reading "$window"
    touch "$gate"
    wait_for_directory "$roms"
    click "$window" "$quit_button"
    expect_exit 0

    # Again with the drive as the last ROM folder, and Quit while nothing
    # has been answered.
    unmount_slow_folder
    rm -f "$gate"
    SLOWFS_SOURCE=/dev/qmel-hung mount_slow_folder 0 "$gate"
    expect_answering_window
    quit_at_once "$window"
}

journey=$1 qmel=$2 recorder=$3 shots=$4 slowfs=$5
case $journey in
slow_folder | hung_folder | hung_drive) ;;
*) fail "no journey '$journey'" ;;
esac
need_fuse
if [ "$journey" = hung_drive ] && [ "${6:-}" != --in-namespace ]; then
    need_tool unshare util-linux
    unshare -m --propagation private true 2>/dev/null ||
        skip "cannot make a mount namespace here (needs CAP_SYS_ADMIN)"
    exec unshare -m --propagation private bash "$0" "$@" --in-namespace
fi
start_session
trap end_journey EXIT
start=$work/start roms=$work/roms gate=
mkdir "$start" "$roms"
printf '%s' "$roms" >"$start/QMel_DBoyRoms.ini"
if [ "$journey" = hung_drive ]; then
    # Whatever the machine mounts under /media stays out of this namespace's view.
    mount -t tmpfs -o mode=755 qmel-media /media || fail "cannot mount a RAM disk on /media"
    if [ -d /run/media ]; then
        mount -t tmpfs -o mode=755 qmel-run-media /run/media || fail "cannot mount a RAM disk on /run/media"
    fi
    roms=/media/QMELHUNG
    mkdir "$roms"
fi
"$journey"
echo "PASS: $journey"
