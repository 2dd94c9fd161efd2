#!/usr/bin/env bash
# install-deps.sh PURPOSE...
# Installs on Debian 12 what each PURPOSE needs, and only what is missing.
# Each purpose is a list of packages, one a line, in scripts/deps/PURPOSE.txt
# (NAME or NAME:ARCHITECTURE; "#" starts a comment):
#   run      building and running QMel (make run, make package)
#   test     the test suite, the benchmark and the fuzz targets (make check)
#   windows  the Windows program and its tests under Wine (make windows)
#   images   redrawing the images by hand (res/make-images.sh)
# Safe to run again.
set -euo pipefail
lists=$(dirname "$0")/deps

[ $# -gt 0 ] || set -- run
packages=()
for purpose in "$@"; do
    list=$lists/$purpose.txt
    [ -f "$list" ] || { echo "install-deps.sh: no purpose '$purpose' (see $lists)" >&2; exit 2; }
    while read -r package _; do
        case $package in '' | '#'*) continue ;; esac
        packages+=("$package")
    done <"$list"
done

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
# A package named by two purposes is installed once.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk '!seen[$0]++')

echo "Installing for ${*}: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# A package named with its architecture (wine32:i386) needs that
# architecture enabled before the package lists are read.
for package in "${missing[@]}"; do
    case $package in *:*) architecture=${package##*:} ;; *) continue ;; esac
    [ "$architecture" = "$(dpkg --print-architecture)" ] && continue
    dpkg --print-foreign-architectures | grep -qx "$architecture" ||
        "${sudo[@]}" dpkg --add-architecture "$architecture"
done
# Two builds on one machine change the packages one at a time, rather than
# fail on dpkg's lock, and never while the package test compares the
# machine's package set (tests/packaging/deb-test.sh takes the same lock);
# apt waits for anyone else holding dpkg's lock.
exec 8>/run/lock/qmel-packages.lock 2>/dev/null || exec 8>"${TMPDIR:-/tmp}/qmel-packages.lock"
flock 8
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
