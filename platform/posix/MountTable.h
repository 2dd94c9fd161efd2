#pragma once

// The mounts of the running system and the volumes a file manager would show
// of them. Everything here is worked out from /proc, /sys and /dev/disk, and
// from local file systems only where the mount table cannot tell: nothing
// touches a network file system, so a dead server cannot hang the caller.

#include "platform/Platform.h"

#include <string>
#include <string_view>
#include <vector>

namespace qmel {

struct MountEntry {
    std::string mountPoint;      // raw bytes, escapes decoded
    std::string fileSystemType;  // "ext4", "fuse.sshfs"
    std::string source;          // "/dev/sda1", "//server/roms", "host:/export"
    unsigned major = 0;          // 0 for file systems without a device
    unsigned minor = 0;
    std::string root;            // what of its file system is mounted: "/" for all of it
};

// Entries of /proc/self/mountinfo text, in the order given (later entries are
// mounted on top of earlier ones). Malformed lines are skipped.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// Undoes the octal escapes of mountinfo ("\040" for a blank).
std::string decodeOctalEscapes(std::string_view text);
// Undoes the "\x20" escapes of the names in /dev/disk/by-label.
std::string decodeHexEscapes(std::string_view text);

// One line of /etc/fstab: where it mounts and with which options
// ("defaults,x-gvfs-show"). The mount table does not keep options of the
// x- kind; the desktop reads them from here.
struct FstabEntry {
    std::string mountPoint;  // escapes decoded
    std::string options;
};
std::vector<FstabEntry> parseFstab(std::string_view text);

// Whom the volumes are shown to and what the system says of its mount points:
// a desktop shows the media mounted for its user.
struct Desktop {
    std::string userName;
    std::string home;             // absolute, without a trailing slash
    bool administrator = false;   // root sees the media of every user
    std::vector<FstabEntry> fstab;
};

// What the system knows about the device of a local mount.
class DeviceFacts {
public:
    virtual ~DeviceFacts() = default;
    virtual std::string label(const MountEntry& mount) = 0;  // empty when none
    virtual bool removable(const MountEntry& mount) = 0;
    // Whether what is mounted is a directory: a bind mount may put a file
    // over a file. Asked only where the answer comes from this machine alone.
    virtual bool mountsDirectory(const MountEntry& mount) = 0;
    // Whether the user may list and enter directory. Asked only of the
    // directories of media (under /media) and of local device mounts.
    virtual bool mayEnter(const std::string& directory) = 0;
};

// The mounts a file manager shows, by the rules of GLib's GIO and of GVfs
// (see the README): "/", mounts of the user's media (under /media,
// /run/media/USER, or below the user's home) that mount a whole file system
// of no system type, and what x-gvfs-show or x-gvfs-hide in /etc/fstab ask
// for. One entry per mount point (the topmost mount), "/" first, then by
// mount point bytes.
std::vector<MountEntry> shownMounts(const std::vector<MountEntry>& entries, const Desktop& desktop,
                                    DeviceFacts& facts);

// shownMounts() as volumes, less the mounts of files. Facts are asked about
// local device mounts only, and whether a mount holds a directory only when it
// mounts part of a file system and every mount on the way to it is local.
std::vector<Volume> volumesFromMounts(const std::vector<MountEntry>& entries, const Desktop& desktop,
                                      DeviceFacts& facts);

// Whether path lies at or below directory, comparing whole components
// ("/mnt/a" holds "/mnt/a/b" but not "/mnt/ab").
bool pathIsWithin(std::string_view path, std::string_view directory);

// The topmost of the mounts whose mount point is the longest prefix of path;
// nullptr when none is.
const MountEntry* mountHolding(const std::vector<MountEntry>& entries, std::string_view path);

// Whether looking up mount's mount point can be answered by this machine
// alone: the mounts holding it and each directory on the way to it are all
// local kernel file systems, none network, FUSE or automount.
bool reachableLocally(const std::vector<MountEntry>& entries, const MountEntry& mount);

CaseFlags caseFlagsForFileSystem(std::string_view fileSystemType);

}  // namespace qmel
