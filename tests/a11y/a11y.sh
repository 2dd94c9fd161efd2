#!/usr/bin/env bash
# a11y.sh MODE QMEL
# The program under a screen reader's eyes: a private X server with openbox,
# a D-Bus session of its own with the accessibility bus, and QMel with Qt's
# AT-SPI bridge switched on. MODE is "check" (the test) or "dump" (prints the
# accessible tree). Skips (77) when a tool is missing.
set -euo pipefail
here=$(dirname "$0")

if [ -z "${QMEL_A11Y_SESSION:-}" ]; then
    command -v dbus-run-session >/dev/null ||
        { echo "SKIPPED: dbus-run-session is not installed (Debian package dbus-bin)"; exit 77; }
    # The session bus ends with this script; nothing of a desktop's bus is used.
    unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
    QMEL_A11Y_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi

# shellcheck source=tests/e2e/lib.sh
. "$here/../e2e/lib.sh"
mode=$1 qmel=$2

[ -f /usr/share/dbus-1/services/org.a11y.Bus.service ] ||
    skip "the accessibility bus launcher is missing (Debian package at-spi2-core)"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "pyatspi is missing (Debian package python3-pyatspi)"
start_session

# The session bus starts at-spi2-core's bus launcher on the first question
# for the accessibility bus; the launcher ends with the session bus. It
# takes the environment the session bus started with, and without this
# journey's runtime directory it would put its socket in the caller's home
# (~/.cache/at-spi/bus), where another run's launcher replaces it or, ending,
# removes it.
command -v dbus-update-activation-environment >/dev/null ||
    skip "dbus-update-activation-environment is missing (Debian package dbus-bin)"
dbus-update-activation-environment XDG_RUNTIME_DIR HOME DISPLAY ||
    fail "the session bus did not take this journey's environment"
bus_ready() {  # shellcheck disable=SC2317  # called by wait_until
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null |
        grep -q 'unix:'
}
wait_until "the accessibility bus" bus_ready

start=$work/start
mkdir "$start"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
/usr/bin/python3 "$here/atspi_journey.py" "$mode" "$qmel" "$start" || {
    status=$?
    [ -s "$work/qmel-a11y.log" ] && { echo "--- qmel's output:" >&2; cat "$work/qmel-a11y.log" >&2; }
    exit "$status"
}
exit 0
