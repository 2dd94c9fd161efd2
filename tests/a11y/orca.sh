#!/usr/bin/env bash
# orca.sh QMEL
# What a blind user hears: Orca, the GNOME screen reader, is the listener.
# A private X server with openbox, a D-Bus session of its own with the
# accessibility bus, speech-dispatcher speaking through espeak-ng into
# libao's null output, and Orca writing every utterance to its debug log,
# which is the transcript the journey (orca_journey.sh) waits on. QMel is
# driven by keys, as a user drives it. In a mount namespace of its own, the
# drive box gets a second drive to move to: a data disk without a label.
# Skips (77) when a package is missing or no mount namespace can be made.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${QMEL_ORCA_NAMESPACE:-}" ]; then
    command -v unshare >/dev/null ||
        { echo "SKIPPED: unshare is not installed (Debian package util-linux)"; exit 77; }
    unshare -m --propagation private true 2>/dev/null ||
        { echo "SKIPPED: cannot make a mount namespace here (needs CAP_SYS_ADMIN)"; exit 77; }
    QMEL_ORCA_NAMESPACE=1 exec unshare -m --propagation private bash "$0" "$@"
fi

if [ -z "${QMEL_ORCA_SESSION:-}" ]; then
    command -v dbus-run-session >/dev/null ||
        { echo "SKIPPED: dbus-run-session is not installed (Debian package dbus-bin)"; exit 77; }
    # The session bus ends with this script; nothing of a desktop's bus is used.
    unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS SPEECHD_ADDRESS
    QMEL_ORCA_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi

# shellcheck source=tests/e2e/lib.sh
. "$here/../e2e/lib.sh"
# shellcheck source=tests/a11y/bus.sh
. "$here/bus.sh"
qmel=$(realpath "$1")

[ -f /usr/share/dbus-1/services/org.a11y.Bus.service ] ||
    skip "the accessibility bus launcher is missing (Debian package at-spi2-core)"
need_tool orca orca
need_tool speech-dispatcher speech-dispatcher
[ -x /usr/lib/speech-dispatcher-modules/sd_espeak-ng ] ||
    skip "speech-dispatcher's espeak-ng module is missing (Debian package speech-dispatcher-espeak-ng)"
[ -f /usr/lib/x86_64-linux-gnu/speech-dispatcher/spd_libao.so ] ||
    [ -n "$(find /usr/lib -path '*speech-dispatcher/spd_libao.so' -print -quit 2>/dev/null)" ] ||
    skip "speech-dispatcher's libao output is missing (Debian package speech-dispatcher-audio-plugins)"
/usr/bin/python3 -c 'import pyatspi, speechd' 2>/dev/null ||
    skip "Orca's Python modules are missing (Debian packages python3-pyatspi, python3-speechd)"
need_tool mkfs.ext4 e2fsprogs
[ -f /etc/fstab ] || skip "there is no /etc/fstab to show the journey's data disk in"
start_session

# The second drive: an ext4 image without a label on a loop device, that
# this namespace's /etc/fstab shows (x-gvfs-show), as a data disk on /data
# is shown. A fixed disk, unlike a stick, is displayed with its label's
# brackets even when empty ("PATH []"), which a screen reader must not say.
# It is unmounted before the journey's directory is removed.
data_disk=$work/data
trap 'umount -l "$data_disk" 2>/dev/null; end_session' EXIT
mkdir "$data_disk"
truncate -s 8M "$work/data.img"
mkfs.ext4 -q "$work/data.img" || fail "mkfs.ext4 failed"
{
    cat /etc/fstab
    echo "$work/data.img $data_disk ext4 loop,x-gvfs-show 0 0"
} >"$work/fstab"
mount --bind "$work/fstab" /etc/fstab || fail "cannot bind the journey's fstab over /etc/fstab"
mount -o loop -t ext4 "$work/data.img" "$data_disk" || skip "cannot mount an ext4 image on a loop device here"

# Orca's own settings and caches stay in the journey's home.
export XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache
start_accessibility_bus XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME

# Speech: a server of this journey's own, on a socket of its own, that
# synthesises every utterance and plays it to libao's null driver. Orca
# finds it through SPEECHD_ADDRESS and so never spawns the machine's.
speech=$work/speech
mkdir -p "$speech/config/modules" "$speech/log"
cat >"$speech/config/speechd.conf" <<EOF
LogLevel 3
LogDir "$speech/log"
AudioOutputMethod "libao"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "en"
EOF
: >"$speech/config/modules/espeak-ng.conf"
echo "default_driver=null" >"$HOME/.libao"
export SPEECHD_ADDRESS=unix_socket:$speech/socket
(cd "$work/home" && exec speech-dispatcher --run-single --timeout 0 --config-dir "$speech/config" \
    --communication-method unix_socket --socket-path "$speech/socket") >"$speech/server.log" 2>&1 &
speech_pid=$!
orca_pid=
end_listener() {
    set +e  # whatever fails here, the journey's own status stands
    stop "$orca_pid"
    stop "$speech_pid"
    umount -l "$data_disk" 2>/dev/null
    end_session
}
trap end_listener EXIT
speech_ready() {  # shellcheck disable=SC2317  # called by wait_until
    kill -0 "$speech_pid" 2>/dev/null || fail "speech-dispatcher has ended: $(cat "$speech/server.log")"
    [ -S "$speech/socket" ]
}
wait_until "speech-dispatcher" speech_ready

# Orca with preferences of its own (none of root's), writing its debug log
# a line at a time. Orca runs once per user: a user's own Orca is never
# replaced. A command pressed twice (Orca+KP_Enter for the status bar) is
# taken as such up to 10 s apart, as Orca times the presses when it gets
# them, which on a busy machine can be seconds after they were made.
pgrep -u "$(id -u)" -x orca >/dev/null &&
    skip "Orca already runs for this user; the journey needs an Orca of its own"
mkdir "$work/home/orca"
cat >"$work/home/orca/user-settings.conf" <<EOF
{
    "general": {"doubleClickTimeout": 10.0},
    "profiles": {"default": {"profile": ["Default", "default"], "doubleClickTimeout": 10.0}},
    "pronunciations": {},
    "keybindings": {}
}
EOF
transcript=$work/orca.log
orca_program=$(command -v orca)
(cd "$work/home" && exec /usr/bin/python3 "$here/line_buffered_orca.py" "$orca_program" \
    --user-prefs "$work/home/orca" --debug-file "$transcript") >"$work/orca.out" 2>&1 &
orca_pid=$!

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
# In a sanitized run: Qt is built without frame pointers, so the fast
# unwinder ends a leak's stack inside Qt, and the suppression of the AT-SPI
# bridge's held-back key presses (tests/sanitizers/lsan.supp) needs the
# frames above it.
[ -z "${LSAN_OPTIONS:-}" ] || export LSAN_OPTIONS="$LSAN_OPTIONS:fast_unwind_on_malloc=0"
# shellcheck source=tests/a11y/orca_journey.sh
. "$here/orca_journey.sh"
