#!/usr/bin/env bash
# install-deps.sh PURPOSE...
# Installs on Debian 12 what each PURPOSE needs, and only what is missing.
# Each purpose is a list of packages, one a line, in scripts/deps/PURPOSE.txt
# (NAME or NAME:ARCHITECTURE; "#" starts a comment):
#   run      building and running QMel (make run)
#   package  what making the Debian package needs on top (make package)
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
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || {
        echo "install-deps.sh: installing packages needs root, and sudo is not installed." >&2
        echo "  As root: apt-get install ${missing[*]}" >&2
        echo "  (or install sudo and give yourself the right to use it)" >&2
        exit 1
    }
    sudo=(sudo)
fi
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
# The braces keep the silenced error to the first attempt: an exec with only
# redirections would leave it on /dev/null for apt's and sudo's own words.
{ exec 8>/run/lock/qmel-packages.lock; } 2>/dev/null || exec 8>"${TMPDIR:-/tmp}/qmel-packages.lock"
flock 8
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq ||
    { echo "install-deps.sh: apt-get update failed (its words are above)" >&2; exit 1; }
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" ||
    { echo "install-deps.sh: apt-get could not install: ${missing[*]} (its words are above)" >&2; exit 1; }
