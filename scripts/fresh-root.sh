#!/usr/bin/env bash
# fresh-root.sh [-u] [-t | -p] [-e COUNT] [-T] [-l] [-k] [-c CACHE] [-m MIRROR]
# Tries the README on a fresh machine: makes a minimal Debian 12 root with
# debootstrap, installs there only what the README says to install first,
# clones this checkout's HEAD into it and runs the README's commands as a new
# user would: `make run` on a virtual display (the program is closed through
# the window manager once its window shows), then `make package`.
#   -u        as two users, each with a clone in their home: ana, who may
#             use sudo (without a password: no terminal here), runs `make
#             run`; then bob, who may not, runs `make run` (which must not
#             be blocked by anything of ana's) and `make package` (which
#             must tell him the command to ask an administrator for); then
#             ana runs `make package` and what follows
#   -t        then `make test` too
#   -p        then `make test` three times in a row in the same root: as it
#             is, with /tmp a tmpfs, and beside two busy loops (stopped
#             after that round unless -l)
#   -e COUNT  then `scripts/repeat-e2e.sh -n COUNT` too
#   -T        /tmp in the root is a tmpfs (as on Debian 13)
#   -l        two busy loops run beside `make test` and the journeys
#   -k        keep the root afterwards (its mounts are removed all the same)
#   -c CACHE  debootstrap keeps the packages it fetched in CACHE, for the next try
#   -m MIRROR the Debian mirror (by default the one apt uses here)
# Needs root (debootstrap, chroot, mount) and, for `make run`, Xvfb, openbox,
# xdotool and wmctrl here (scripts/install-deps.sh test). Everything it
# mounts is unmounted and the root removed on exit, however it ends.
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)

two_users=false with_test=false three_rounds=false repeat=0 tmpfs=false load=false keep=false cache='' mirror=''
while getopts 'utpe:Tlkc:m:' option; do
    case $option in
    u) two_users=true ;;
    t) with_test=true ;;
    p) three_rounds=true ;;
    e) repeat=$OPTARG ;;
    T) tmpfs=true ;;
    l) load=true ;;
    k) keep=true ;;
    c) cache=$OPTARG ;;
    m) mirror=$OPTARG ;;
    *) sed -n '2,26s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
    esac
done

trap 'echo "fresh-root: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
say() { echo "fresh-root: $*"; }
die() { echo "fresh-root: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || die "needs root (debootstrap, chroot and mount)"
for tool in debootstrap:debootstrap Xvfb:xvfb openbox:openbox xdotool:xdotool wmctrl:wmctrl git:git; do
    command -v "${tool%%:*}" >/dev/null ||
        die "${tool%%:*} is not installed (Debian package ${tool#*:}; scripts/install-deps.sh test installs it)"
done

# The mirror apt uses here, so that a machine behind a mirror of its own
# reaches it the same way.
if [ -z "$mirror" ]; then
    mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        awk '$1 == "deb" && $2 !~ /security/ { print $2; exit }' || true)
    [ -n "$mirror" ] || mirror=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
        awk '$1 == "URIs:" && $2 !~ /security/ { print $2; exit }' || true)
    mirror=${mirror:-http://deb.debian.org/debian}
fi

# On the disk, not in /tmp: the root grows to several gigabytes with `make test`.
root=$(mktemp -d /var/tmp/qmel-fresh.XXXXXX)
# mktemp makes it 0700, and it becomes the root's "/": other users (the
# suite's second user among them) could reach nothing, not even libc.
chmod 0755 "$root"
xvfb_pid='' wm_pid='' load_pids=()

# shellcheck disable=SC2317  # run by the trap
mounts_under_root() { awk -v root="$root" '$5 == root || index($5, root "/") == 1 { print $5 }' /proc/self/mountinfo; }

# shellcheck disable=SC2317  # run by the trap
cleanup() {
    local status=$?
    set +e
    for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null; done
    # Whatever still runs inside the root holds its mounts.
    local proc
    for proc in /proc/[0-9]*; do
        [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] && kill -KILL "${proc#/proc/}" 2>/dev/null
    done
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    if [ -n "$(mounts_under_root)" ]; then
        umount -R "$root" || umount -R -l "$root"
    fi
    # Never remove anything while a mount (/dev, /proc) is still inside.
    if [ -n "$(mounts_under_root)" ]; then
        echo "fresh-root: still mounted, so $root is left as it is:" >&2
        mounts_under_root >&2
    elif $keep; then
        say "the root is kept in $root"
    else
        rm -rf --one-file-system "$root"
    fi
    return "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

say "making a minimal Debian 12 root in $root from $mirror"
debootstrap_options=(--variant=minbase)
if [ -n "$cache" ]; then
    mkdir -p "$cache"
    debootstrap_options+=(--cache-dir="$(realpath "$cache")")
fi
debootstrap "${debootstrap_options[@]}" bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
    { tail -n 20 "$root.debootstrap.log" >&2; die "debootstrap failed (its log: $root.debootstrap.log)"; }
rm -f "$root.debootstrap.log"

# The root is a mount point of its own, as a machine's is: the suite's
# mount tests make "/" private in a namespace of their own, which needs it.
mount --bind "$root" "$root"
mount --make-rprivate "$root"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"
mount -t tmpfs -o mode=755 tmpfs "$root/run"
# As systemd makes it on Debian: anyone may lock there.
mkdir -m 1777 "$root/run/lock"
if $tmpfs; then
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The machine's name resolves, as Debian's installer writes it (sudo asks).
echo "127.0.1.1 $(hostname)" >>"$root/etc/hosts"

# Runs a command line inside the root as a user's login shell would: as
# root, or as USER in their home.
in_root() {  # in_root [-u USER] COMMAND-LINE
    local as=(env) home=/root
    if [ "$1" = -u ]; then
        as=(runuser -u "$2" -- env) home=/home/$2
        shift 2
    fi
    chroot "$root" "${as[@]}" -i HOME="$home" USER="${home##*/}" TERM="${TERM:-dumb}" LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin ${DISPLAY:+DISPLAY=$DISPLAY} \
        /bin/bash -c "$1"
}

# What the README says to install first, taken from its own line.
# shellcheck disable=SC2016  # the backquotes are the README's
first=$(sed -n 's/^.*first install what the commands below need: `\(apt-get install [^`]*\)`.*$/\1/p' \
    "$checkout/README.md" | head -n 1)
[ -n "$first" ] || die "the README names nothing to install first"
say "as the README says: $first"
in_root "apt-get update -qq && DEBIAN_FRONTEND=noninteractive $first -y -qq"

# Where the README's commands run, and as whom.
clone=/root/qmel user=()
if $two_users; then
    say "two users: ana, who may use sudo, and bob, who may not"
    in_root 'useradd -m -s /bin/bash -G sudo ana && useradd -m -s /bin/bash bob &&
        echo "ana ALL=(ALL:ALL) NOPASSWD: ALL" >/etc/sudoers.d/ana && chmod 440 /etc/sudoers.d/ana'
    clone=/home/ana/qmel user=(-u ana)
fi
say "cloning $(git -C "$checkout" rev-parse --short HEAD) (this checkout's HEAD; changes not committed are left out)"
git clone -q "$checkout" "$root$clone"
if $two_users; then
    git clone -q "$checkout" "$root/home/bob/qmel"
    chroot "$root" chown -R ana:ana /home/ana/qmel
    chroot "$root" chown -R bob:bob /home/bob/qmel
fi

# The README's first command, on a virtual display (the X server's abstract
# socket reaches into the root) with a window manager that closes the
# window as a user's click on its close button would.
: >"$root.display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$root.display" 2>/dev/null &
xvfb_pid=$!
until [ -s "$root.display" ]; do
    kill -0 "$xvfb_pid" 2>/dev/null || die "Xvfb did not start"
    sleep 0.1
done
DISPLAY=":$(head -n 1 "$root.display")"
export DISPLAY
rm -f "$root.display"
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!

make_run() {  # make_run [-u USER] CLONE
    local as=() who=root
    if [ "$1" = -u ]; then as=(-u "$2") who=$2; shift 2; fi
    say "make run as $who (on $DISPLAY)"
    in_root "${as[@]}" "cd $1 && make run" &
    local run_pid=$! window=
    until window=$(xdotool search --onlyvisible --name '^QMel V1,2 by Tavik$' 2>/dev/null | head -n 1) && [ -n "$window" ]; do
        kill -0 "$run_pid" 2>/dev/null || { wait "$run_pid" || die "make run as $who failed (exit code $?)"; die "make run as $who ended without a window"; }
        sleep 0.5
    done
    say "the window shows; closing it"
    until wmctrl -i -c "$window" 2>/dev/null; do sleep 0.5; done
    wait "$run_pid" || die "make run as $who ended with exit code $?"
}
make_run "${user[@]}" "$clone"
if $two_users; then
    # Nothing ana's set-up left may stand in bob's way.
    make_run -u bob /home/bob/qmel
    say "make package as bob, who may not install its packages"
    if in_root -u bob 'cd /home/bob/qmel && make package' 2>"$root.bob"; then
        die "make package as bob installed packages without sudo's rights"
    fi
    cat "$root.bob" >&2
    grep -q 'Ask an administrator to run, as root: apt-get install ' "$root.bob" ||
        die "bob is not told the command to ask an administrator for"
    rm -f "$root.bob"
    # Only root's own lock may be left, and only where no user can create it.
    owned=$(find "$root/tmp" "$root/var/tmp" "$root/run" -name '*qmel*lock*' ! -user root 2>/dev/null || true)
    [ -z "$owned" ] || die "a user's lock is left where it blocks others: $owned"
fi
# What follows runs as CI does, with no display.
kill "$wm_pid" "$xvfb_pid"
wait "$wm_pid" "$xvfb_pid" 2>/dev/null || true
wm_pid='' xvfb_pid=''
unset DISPLAY

say "make package"
in_root "${user[@]}" "cd $clone && make package"
compgen -G "$root$clone/build/qmel_*.deb" >/dev/null || die "make package made no .deb"
say "made $(cd "$root$clone/build" && ls qmel_*.deb)"

start_load() {
    [ ${#load_pids[@]} -eq 0 ] || return 0
    for _ in 1 2; do
        bash -c 'while :; do :; done' &
        load_pids+=($!)
    done
    say "two busy loops beside what follows: ${load_pids[*]}"
}
stop_load() {
    [ ${#load_pids[@]} -gt 0 ] || return 0
    kill "${load_pids[@]}" 2>/dev/null || true
    wait "${load_pids[@]}" 2>/dev/null || true
    load_pids=()
    say "the busy loops are stopped"
}
if $load && { $with_test || $three_rounds || [ "$repeat" -gt 0 ]; }; then
    start_load
fi
status=0
if $with_test; then
    say "make test$($tmpfs && echo ', /tmp a tmpfs')"
    in_root "${user[@]}" "cd $clone && make test" || { status=$?; say "make test failed (exit code $status)"; }
fi
if $three_rounds; then
    for round in as-it-is tmpfs busy; do
        case $round in
        tmpfs) $tmpfs || mount -t tmpfs -o mode=1777 tmpfs "$root/tmp" ;;
        busy) start_load ;;
        esac
        say "make test, round $round"
        in_root "${user[@]}" "cd $clone && make test" || { status=$?; say "make test failed in round $round (exit code $status)"; }
        if [ "$round" = tmpfs ] && ! $tmpfs; then
            umount "$root/tmp" || die "cannot unmount the tmpfs on $root/tmp"
        fi
    done
    # Only -l keeps the loops for what follows.
    $load || stop_load
fi
if [ "$repeat" -gt 0 ]; then
    say "scripts/repeat-e2e.sh -n $repeat"
    in_root "${user[@]}" "cd $clone && scripts/repeat-e2e.sh -n $repeat" || { status=$?; say "some journeys failed"; }
fi
[ "$status" -eq 0 ] && say "done: every command passed"
exit "$status"
