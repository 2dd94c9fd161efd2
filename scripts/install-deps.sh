#!/usr/bin/env bash
# Installs what building, running and testing QMel needs on Debian 12,
# and only what is missing. Safe to run again.
set -euo pipefail

packages=(
    # build; dpkg-buildflags (dpkg-dev) gives the hardening flags, scdoc and
    # gzip make the manual page
    cmake make g++ pkg-config dpkg-dev scdoc gzip
    qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
    # fonts the window uses: DejaVu Sans (window) and DejaVu Sans Mono (About text)
    fonts-dejavu-core
    # tests and benchmarks
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    # end-to-end runs on a real X server
    xvfb xauth xdotool x11-utils openbox imagemagick wmctrl
    # a DOS dboy.exe runs in DOSBox; the tests' DOS stand-in is assembled by nasm
    dosbox nasm
    # packaging: the validators and the Debian package (make test runs them)
    desktop-file-utils appstream file lintian man-db binutils librsvg2-bin
    # redrawing the images by hand (res/make-images.sh)
    python3-fonttools
    # the Windows program: cross compiler, GoogleTest sources, and Wine to test it
    g++-mingw-w64-x86-64-posix wine wine64 fonts-wine
    # the Windows installer, and the Windows window's journeys (inotify counts saves)
    nsis inotify-tools
    # the 32-bit Windows program: its cross compiler, and Debian's 32-bit Wine
    # (of the i386 architecture, added below) to test it
    g++-mingw-w64-i686-posix wine32:i386
)
if [ "${QMEL_WITH_FUZZ:-0}" = 1 ]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Packages of another architecture need it known to dpkg before the update.
for package in "${missing[@]}"; do
    case $package in
    *:*)
        architecture=${package#*:}
        if [ "$architecture" != "$(dpkg --print-architecture)" ] &&
            ! dpkg --print-foreign-architectures | grep -qx "$architecture"; then
            "${sudo[@]}" dpkg --add-architecture "$architecture"
        fi
        ;;
    esac
done
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
