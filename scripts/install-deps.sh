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
# Whoever may not install packages is told what to ask of someone who may.
ask_root() {  # ask_root WHY
    echo "install-deps.sh: installing packages needs root, and $1" >&2
    echo "  Ask an administrator to run, as root: apt-get install ${missing[*]}" >&2
    exit 1
}
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null ||
        ask_root "sudo is not installed (or install sudo and give yourself the right to use it)."
    # sudo's own refusal ("may not run sudo", or a password it needs) is
    # told apart from apt's failures: nothing below runs without sudo's yes.
    # Without a terminal sudo cannot ask for a password: nothing waits.
    if ! sudo -n true 2>/dev/null; then
        if [ -t 0 ]; then
            sudo -v || ask_root "sudo did not let you (its words are above)."
        else
            sudo -n -v || ask_root "sudo did not let you (its words are above); with no terminal it cannot ask for a password."
        fi
    fi
    sudo=(sudo)
fi
# sudo passes on none of the caller's environment.
apt_get=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
# A package named with its architecture (wine32:i386) needs that
# architecture enabled before the package lists are read.
for package in "${missing[@]}"; do
    case $package in *:*) architecture=${package##*:} ;; *) continue ;; esac
    [ "$architecture" = "$(dpkg --print-architecture)" ] && continue
    dpkg --print-foreign-architectures | grep -qx "$architecture" ||
        "${sudo[@]}" dpkg --add-architecture "$architecture"
done
"${sudo[@]}" "${apt_get[@]}" update -qq ||
    { echo "install-deps.sh: apt-get update failed (its words are above)" >&2; exit 1; }
# Two builds on one machine change the packages one at a time, rather than
# fail on dpkg's lock, and never while the package test compares the
# machine's package set (tests/packaging/deb-test.sh takes the same lock);
# apt waits for anyone else holding dpkg's lock. The lock is root's, taken
# as root in /run, where no other user can create its name first.
"${sudo[@]}" flock /run/qmel-packages.lock "${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}" ||
    { echo "install-deps.sh: apt-get could not install: ${missing[*]} (its words are above)" >&2; exit 1; }
