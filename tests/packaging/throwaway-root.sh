#!/usr/bin/env bash
# throwaway-root.sh COMMAND...
# Runs COMMAND with the machine's /usr, /etc and /var seen through overlays
# whose changes live in memory: what COMMAND installs, removes or rewrites
# there is gone when it ends, and the machine's own files stay as they were.
# Starts a mount namespace of its own (unshare, as root). Exits with 77 (a
# skip) when none can be made here.
set -euo pipefail
if [ -z "${QMEL_THROWAWAY_LAYERS:-}" ]; then
    # The folder the layers' tmpfs is mounted on is made, and removed, out here.
    layers=$(mktemp -d)
    trap 'rmdir "$layers"' EXIT
    status=0
    QMEL_THROWAWAY_LAYERS=$layers unshare --mount --propagation private bash "$0" "$@" || status=$?
    exit "$status"
fi

layers=$QMEL_THROWAWAY_LAYERS
mount -t tmpfs -o mode=700 throwaway "$layers" ||
    { echo "SKIPPED: no tmpfs can be mounted for a throw-away root"; exit 77; }
for place in /usr /etc /var; do
    name=${place#/}
    mkdir "$layers/$name" "$layers/$name.work"
    mount -t overlay overlay -o "lowerdir=$place,upperdir=$layers/$name,workdir=$layers/$name.work" "$place" ||
        { echo "SKIPPED: $place cannot be overlaid (overlayfs) for a throw-away root"; exit 77; }
done
exec "$@"
