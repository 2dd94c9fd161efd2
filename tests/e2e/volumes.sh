#!/usr/bin/env bash
# volumes.sh QMEL SCREENSHOT-DIRECTORY
# The drive box on real loop mounts lists what a file manager lists. In a
# mount namespace of the journey's own: a squashfs image on a loop device,
# read-only under .../snap/NAME/REV as a snap is; an ext4 stick on a loop
# device under /media; a folder of the stick bound to a second place under
# /media; /media itself a RAM disk. The box holds "/" and the stick, nothing
# else: End reaches the stick, and Up from it reaches "/".
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

qmel=$1 shots=$2
if [ "${3:-}" != --in-namespace ]; then
    need_tool unshare util-linux
    unshare -m --propagation private true 2>/dev/null ||
        skip "cannot make a mount namespace here (needs CAP_SYS_ADMIN)"
    exec unshare -m --propagation private bash "$0" "$qmel" "$shots" --in-namespace
fi

need_tool mksquashfs squashfs-tools
need_tool mkfs.ext4 e2fsprogs
start_session
# The read-only image must be gone before the journey's directory is removed.
trap 'umount -l "$work/snap/qmel-demo/1" 2>/dev/null; end_session' EXIT

# The images, and the mounts a file manager would not show.
mkdir -p "$work/image/games" "$work/snap/qmel-demo/1" "$work/start"
echo rom >"$work/image/games/snapped.gb"
mksquashfs "$work/image" "$work/demo.snap" -quiet -noappend >/dev/null || fail "mksquashfs failed"
truncate -s 8M "$work/stick.img"
mkfs.ext4 -q -L QMELSTICK "$work/stick.img" || fail "mkfs.ext4 failed"
mount -o loop,ro -t squashfs "$work/demo.snap" "$work/snap/qmel-demo/1" ||
    skip "cannot mount a squashfs image on a loop device here"
# Whatever the machine mounts under /media stays out of this namespace's view.
mount -t tmpfs -o mode=755 qmel-media /media || fail "cannot mount a RAM disk on /media"
if [ -d /run/media ]; then
    mount -t tmpfs -o mode=755 qmel-run-media /run/media || fail "cannot mount a RAM disk on /run/media"
fi
mkdir /media/QMELSTICK /media/qmel-bound
mount -o loop -t ext4 "$work/stick.img" /media/QMELSTICK || skip "cannot mount an ext4 image on a loop device here"
mkdir /media/QMELSTICK/roms
mount --bind /media/QMELSTICK/roms /media/qmel-bound || fail "cannot bind-mount a folder of the stick"

start="$work/start"
start_qmel "$start"
window=$(wait_for_window "$main_title")
# Start holds the focus; the drive box is two steps on.
press "$window" Tab
press "$window" Tab
press "$window" End
wait_until "the drive box's last row to enter the stick (the rows end with it)" in_directory /media/QMELSTICK
screenshot volumes-stick "$window"
press "$window" Up
wait_until "the row before the stick to be / (its directory, the start-up one)" in_directory "$start"
press "$window" alt+F4
expect_exit 0
echo "PASS: the drive box holds / and the stick, and neither the snap, the bound folder nor /media"
