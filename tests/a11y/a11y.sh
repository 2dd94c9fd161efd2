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
# shellcheck source=tests/a11y/bus.sh
. "$here/bus.sh"
mode=$1 qmel=$2

/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "pyatspi is missing (Debian package python3-pyatspi)"
start_session

start_accessibility_bus

start=$work/start
mkdir "$start"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
/usr/bin/python3 "$here/atspi_journey.py" "$mode" "$qmel" "$start" || {
    status=$?
    [ -s "$work/qmel-a11y.log" ] && { echo "--- qmel's output:" >&2; cat "$work/qmel-a11y.log" >&2; }
    exit "$status"
}
exit 0
