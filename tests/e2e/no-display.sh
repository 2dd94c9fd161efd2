#!/usr/bin/env bash
# no-display.sh QMEL
# Without a display the program says in one line what is missing and ends
# with status 1, never in an abort inside Qt: no DISPLAY nor WAYLAND_DISPLAY,
# a DISPLAY where no X server runs, QT_QPA_PLATFORM asking for what is not
# there, a platform plugin Qt does not have, or one that draws on a device
# the machine has not.
set -euo pipefail
qmel=$(realpath "$1")
work=$(mktemp -d /tmp/qmel-no-display.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"

# A display number on which no X server listens.
free=
for n in $(shuf -i 2000-30000 -n 50); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ] &&
        ! grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null; then
        free=$n
        break
    fi
done
[ -n "$free" ] || { echo "FAIL: found no free display number" >&2; exit 1; }

failures=0
# expect ENVIRONMENT... -- TEXT: qmel, started with exactly that environment
# (besides PATH and HOME), ends with 1 and writes one line holding TEXT.
expect() {
    local environment=() text
    while [ "$1" != -- ]; do environment+=("$1"); shift; done
    text=$2
    local status=0
    (cd "$work" && env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$work/runtime" "${environment[@]}" \
        timeout -s KILL 60 "$qmel" -platform offscreen) >"$work/out" 2>"$work/err" </dev/null || status=$?
    local lines
    lines=$(cat "$work/out" "$work/err" | wc -l)
    if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -qF -- "$text" "$work/err"; then
        echo "FAIL: with ${environment[*]:-no display variables}: status $status (not 1), $lines lines (not 1), expected '$text' in:" >&2
        cat "$work/out" "$work/err" >&2
        failures=$((failures + 1))
    else
        echo "ok: ${environment[*]:-no display variables}: $(cat "$work/err")"
    fi
}

expect -- "neither DISPLAY nor WAYLAND_DISPLAY is set"
expect DISPLAY=":$free" -- "no X server answers at DISPLAY=:$free"
expect QT_QPA_PLATFORM=xcb -- "DISPLAY is not set, and QT_QPA_PLATFORM=xcb asks for an X server"
expect QT_QPA_PLATFORM=xcb DISPLAY=":$free" WAYLAND_DISPLAY=qmel-none -- "no X server answers at DISPLAY=:$free"
expect QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="qmel-none-$$" -- \
    "no Wayland compositor answers at WAYLAND_DISPLAY=qmel-none-$$"
expect QT_QPA_PLATFORM=qmel-none -- 'Qt has no platform plugin "qmel-none"'
# The plugins that draw on the console's devices, where there are none:
# Qt's linuxfb finds no screen (and would abort at the window), eglfs ends
# at once.
if ! compgen -G '/dev/fb[0-9]*' >/dev/null; then
    expect QT_QPA_PLATFORM=linuxfb -- \
        "QT_QPA_PLATFORM=linuxfb draws on a framebuffer device (/dev/fb0) without a desktop, and there is none here"
else
    echo "skipped: linuxfb, as this machine has a framebuffer device"
fi
if ! compgen -G '/dev/dri/card[0-9]*' >/dev/null; then
    expect QT_QPA_PLATFORM=eglfs -- \
        "QT_QPA_PLATFORM=eglfs draws on a DRM graphics device (/dev/dri/card0) without a desktop, and there is none here"
else
    echo "skipped: eglfs, as this machine has a DRM device"
fi
# No leftover settings: a start that never showed a window saved nothing.
[ -z "$(ls "$work" | grep -v -e '^runtime$' -e '^out$' -e '^err$')" ] || {
    echo "FAIL: files were left: $(ls "$work")" >&2
    failures=$((failures + 1))
}
[ "$failures" -eq 0 ]
