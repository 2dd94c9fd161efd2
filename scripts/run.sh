#!/usr/bin/env bash
# Starts the built program in the current directory, or says plainly why not.
set -u
program=$1
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "qmel: no display found (DISPLAY is not set). Start it on a desktop, or under a virtual X server: xvfb-run -a $program" >&2
    exit 1
fi

# Qt ends the program at once (SIGABRT) when it can load no platform plugin;
# its own message names plugins, not packages.
log=$(mktemp "${TMPDIR:-/tmp}/qmel-run.XXXXXX")
trap 'rm -f "$log"' EXIT
"$program" 2> >(tee "$log" >&2)
status=$?
wait  # for tee to have written everything
if [ "$status" -ne 0 ] && grep -q 'no Qt platform plugin could be initialized' "$log"; then
    {
        echo
        echo "qmel: Qt could load no platform plugin to show its window."
        if ! compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland-*.so' >/dev/null; then
            echo "  On a Wayland desktop, install Qt's Wayland plugin: sudo apt-get install qt6-wayland"
        elif [ -n "${WAYLAND_DISPLAY:-}" ]; then
            echo "  Qt's Wayland plugin is installed but reached no compositor at WAYLAND_DISPLAY=$WAYLAND_DISPLAY."
        fi
        if [ -n "${DISPLAY:-}" ]; then
            echo "  For X11 (DISPLAY=$DISPLAY), Qt's xcb plugin comes with libqt6gui6: sudo apt-get install --reinstall libqt6gui6"
        else
            echo "  Or start it on an X server (XWayland sets DISPLAY): QT_QPA_PLATFORM=xcb"
        fi
    } >&2
fi
exit "$status"
