# shellcheck shell=bash
# Sourced by the accessibility journeys after tests/e2e/lib.sh and
# start_session, inside a D-Bus session of their own.

# start_accessibility_bus [VARIABLE...]
# The session bus starts at-spi2-core's bus launcher on the first question
# for the accessibility bus, and the launcher ends with the session bus. It
# takes the environment the session bus started with: without this journey's
# runtime directory it would put its socket in the caller's home
# (~/.cache/at-spi/bus), where another run's launcher replaces it or, ending,
# removes it. XDG_RUNTIME_DIR, HOME, DISPLAY and the VARIABLEs given go to
# the launcher; returns once the bus answers with its address.
start_accessibility_bus() {
    [ -f /usr/share/dbus-1/services/org.a11y.Bus.service ] ||
        skip "the accessibility bus launcher is missing (Debian package at-spi2-core)"
    command -v dbus-update-activation-environment >/dev/null ||
        skip "dbus-update-activation-environment is missing (Debian package dbus-bin)"
    dbus-update-activation-environment XDG_RUNTIME_DIR HOME DISPLAY "$@" ||
        fail "the session bus did not take this journey's environment"
    wait_until "the accessibility bus" accessibility_bus_answers
}

accessibility_bus_answers() {  # shellcheck disable=SC2317  # called by wait_until
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null |
        grep -q 'unix:'
}
