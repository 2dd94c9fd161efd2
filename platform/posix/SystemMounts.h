#pragma once

// The live system's mounts, for the POSIX platform.

#include "platform/posix/MountTable.h"

#include <vector>

namespace qmel {

// The live system: /proc/self/mountinfo (empty when unreadable), parsed again
// only after the kernel reports a mount or unmount, and device facts from
// /dev/disk/by-label and /sys/dev/block.
std::vector<MountEntry> readSystemMounts();
// This user and /etc/fstab, read at each call (fstab is small, and changes
// without a mount).
Desktop systemDesktop();
// What a file manager shows of the live system.
std::vector<MountEntry> systemShownMounts();
std::vector<Volume> systemVolumes();

}  // namespace qmel
