#!/usr/bin/env bash
# deb-test.sh contents|install CPACK-CONFIG INSTALLED-FILES VERSION SUMMARY PACKAGE-ONLY-FILES
#
# contents: builds the Debian package with `cpack -G DEB` and checks its name,
#   its control fields (Depends as dpkg-shlibdeps computes it) and its files.
# install: as root only; also installs it with apt, starts qmel from the
#   desktop entry's command under a virtual X server until its window shows,
#   and removes the package again, whatever happened. The machine's package
#   set afterwards must be what it was before. Beside a qmel already
#   installed, all this happens in a throw-away root (throwaway-root.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/packaging/lib.sh
. "$here/lib.sh"

mode=$1 config=$2 list=$3 version=$4 summary=$5 package_only=$6
# A menu start sees the system's PATH, not the test's.
system_path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

need_tool cpack cmake
need_tool dpkg-deb dpkg
need_tool dpkg-shlibdeps dpkg-dev
need_tool file file
if [ "$mode" = install ]; then
    [ "$(id -u)" -eq 0 ] || skip "installing a package needs root (CI runs as root)"
    need_tool apt-get apt
    need_tool xvfb-run xvfb
    need_tool xauth xauth
    need_tool xdotool xdotool
    need_tool flock util-linux
    # The machine's package set is shared: another run of this test (a second
    # clone built beside this one) would install and remove the same package
    # in between, and scripts/install-deps.sh would add packages that this
    # test then takes for its own. One change at a time, under their lock,
    # which is root's alone (in /run, where no other user can create it).
    # A run in the throw-away root holds it already, through its caller.
    if [ -z "${QMEL_THROWAWAY_LAYERS:-}" ]; then
        exec 9>/run/qmel-packages.lock
        flock -w 500 9 || fail "waited 500 s for another change of the machine's packages to end"
    fi
    # A qmel already installed (a package, or another on the PATH, as after
    # `make package` and its install) is left alone: the test goes on in a
    # throw-away root, where it is taken away first.
    installed() {
        local status
        status=$(dpkg-query -W -f='${Status}' qmel 2>/dev/null || true)
        case $status in
        "" | *" not-installed") ;;
        *) echo "a qmel package ($status)" ;;
        esac
        PATH=$system_path command -v qmel || true
    }
    already=$(installed)
    if [ -n "$already" ] && [ -z "${QMEL_THROWAWAY_LAYERS:-}" ]; then
        echo "== ${already//$'\n'/ and } already on this machine: the test goes on in a throw-away root"
        exec bash "$here/throwaway-root.sh" bash "$0" "$@"
    elif [ -n "$already" ]; then
        echo "== taking away ${already//$'\n'/ and } in the throw-away root"
        dpkg-query -W qmel >/dev/null 2>&1 && dpkg --purge qmel
        other=$(PATH=$system_path command -v qmel || true)
        case $(realpath -m "${other:-/usr}") in
        /usr | /usr/*) [ -z "$other" ] || rm -f "$other" ;;
        *) skip "another qmel ($other) is on the PATH outside /usr, which the throw-away root does not cover" ;;
        esac
        [ -z "$(installed)" ] || fail "the throw-away root still has $(installed)"
    fi
fi

tmp=$(mktemp -d)
# apt reads local packages as the unprivileged _apt user.
chmod 755 "$tmp"
# cpack and dpkg-deb keep their scratch files in here too.
export TMPDIR=$tmp
arch=$(dpkg --print-architecture)
deb_name=qmel_${version}_${arch}.deb

# --- build ---------------------------------------------------------------
trap 'rm -rf "$tmp"' EXIT
deb=$(build_deb "$config" "$tmp/out" "$version")

# --- control fields --------------------------------------------------------
echo "== dpkg -I $deb_name"
dpkg -I "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = qmel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture), not $arch"
description=$(field Description)
[ "${description%%$'\n'*}" = "$summary" ] || fail "the Description's first line is not '$summary'"
[ "$(wc -l <<<"$description")" -gt 1 ] || fail "the Description has no long text"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
# A DOS dboy.exe runs in DOSBox, the mail button needs xdg-open, a Wayland
# desktop Qt's Wayland plugin; QMel itself runs without any of them.
[ "$(field Recommends)" = "dosbox, qt6-wayland, xdg-utils" ] ||
    fail "Recommends: $(field Recommends), not dosbox, qt6-wayland, xdg-utils"
depends=$(field Depends)
# dpkg-shlibdeps names the packages of the libraries the program links, each
# with the least version it needs, or bare when every symbol used is as old as
# the library's symbols file (libxcb1); nothing else here writes Depends.
depends_names=${depends//, /$'\n'}
for library_package in libc6 libqt6widgets6; do
    grep -Eq "^$library_package \(>= [^)]+\)$" <<<"$depends_names" ||
        fail "Depends does not name $library_package with a version: $depends"
done
if grep -Ev '^[a-z0-9.+-]+( \(>= [^)]+\))?$' <<<"$depends_names"; then
    fail "Depends has entries that dpkg-shlibdeps does not write: $depends"
fi

# --- files ---------------------------------------------------------------
echo "== dpkg -c $deb_name"
dpkg -c "$deb" | tee "$tmp/contents"
# The package's files are the install tree's and its own, under /usr.
if ! diff <(cat "$list" "$package_only" | sed 's|^|./usr/|' | LC_ALL=C sort) \
          <(awk '$1 !~ /^d/ { print $6 }' "$tmp/contents" | LC_ALL=C sort); then
    fail "the package's files are not what $list and $package_only list under /usr (< missing, > not listed)"
fi
awk '$6 !~ /^\.\/(usr\/.*)?$/ { bad = 1; print "outside /usr: " $6 } END { exit bad }' "$tmp/contents" ||
    fail "the package has directories outside /usr"
awk '$6 == "./usr/bin/qmel" && $1 == "-rwxr-xr-x" && $2 == "root/root" { ok = 1 } END { exit !ok }' \
    "$tmp/contents" || fail "usr/bin/qmel is not -rwxr-xr-x root/root"

[ "$mode" = install ] || exit 0

# --- install, start from the menu entry, remove -------------------------------
package_set() {
    dpkg-query -W -f='${Package}:${Architecture} ${db:Status-Abbrev}\n' | LC_ALL=C sort
}
apt_get() {
    DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=120 "$@"
}
package_set >"$tmp/packages-before"

restore() {
    local status=$?
    set +e
    if [ "$(dpkg-query -W -f='${Status}' qmel 2>/dev/null)" = "install ok installed" ]; then
        echo "== apt-get remove -y qmel"
        apt_get remove qmel || status=1
    fi
    # Whatever apt pulled in for the package goes too, and nothing else: a
    # package that another program installed meanwhile is not this test's.
    [ -f "$tmp/packages-installed" ] || package_set >"$tmp/packages-installed"
    names() { awk '{ print $1 }' "$@" | LC_ALL=C sort; }
    added=$(LC_ALL=C comm -12 <(LC_ALL=C comm -13 <(names "$tmp/packages-before") <(names "$tmp/packages-installed")) \
                              <(package_set | names))
    if [ -n "$added" ]; then
        echo "== apt-get purge -y $added"
        # shellcheck disable=SC2086
        apt_get purge $added || status=1
    fi
    if ! diff "$tmp/packages-before" <(package_set); then
        echo "FAIL: the machine's package set differs from before the test (< before, > after)" >&2
        status=1
    fi
    if [ -e /usr/bin/qmel ] || [ -e /usr/share/applications/qmel.desktop ]; then
        echo "FAIL: files of the package are still installed" >&2
        status=1
    fi
    rm -rf "$tmp"
    exit "$status"
}
trap restore EXIT
trap 'exit 1' INT TERM

echo "== apt-get install -y ./$deb_name"
install_status=0
apt_get install --no-install-recommends "$deb" || install_status=$?
package_set >"$tmp/packages-installed"
[ "$install_status" -eq 0 ] || fail "apt-get install $deb"

installed_at=$(PATH=$system_path command -v qmel) || fail "qmel is not on the PATH after the install"
[ "$installed_at" = /usr/bin/qmel ] || fail "qmel on the PATH is $installed_at, not /usr/bin/qmel"

exec_line=$(desktop_key /usr/share/applications/qmel.desktop Exec)
[ -n "$exec_line" ] || fail "the installed desktop entry has no Exec"
# Field codes stand for files the menu would pass; a plain start passes none.
read -ra command <<<"${exec_line//%[fFuUdDnNickvm]/}"

# The menu starts the program in the home directory with the session's
# environment: a fresh home, nothing inherited from the test.
home=$tmp/home
mkdir -m 700 "$home" "$tmp/runtime"
echo "== $exec_line (from the desktop entry) in $home under xvfb-run"
(cd "$home" && env -i PATH="$system_path" HOME="$home" USER=root LANG=C.UTF-8 \
    TMPDIR="$tmp" XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x1024x24" bash "$here/run-from-menu.sh" "${command[@]}") ||
    fail "the program started from the desktop entry did not show its window"
