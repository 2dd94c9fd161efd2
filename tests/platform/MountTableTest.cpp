/*
 * Tests the code that turns mountinfo-format text into MountEntry records and decides which mounts
 * a file manager would list as volumes. parseMountInfo does the parsing, with decodeOctalEscapes
 * and decodeHexEscapes undoing escaped characters. volumesFromMounts and shownMounts filter the
 * entries against a Desktop (user name, home, parsed fstab, administrator flag) and a DeviceFacts
 * source. mountHolding, pathIsWithin and caseFlagsForFileSystem answer questions about paths and
 * file system types. Most tests feed fixed text and a fake DeviceFacts that records every source,
 * mount point and directory it was asked about, so a test can prove that some lookups never
 * happen. Two tests mount for real in a child process with a private mount namespace and fstab,
 * skipping when that setup fails; the last one reads this machine's own table.
 */
#include "platform/posix/MountTable.h"
#include "platform/posix/SystemMounts.h"
#include "support/ChildProcess.h"
#include "support/MountNamespace.h"
#include "support/TempDir.h"
#include "support/posix/PrivateFstab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sys/mount.h>
#include <set>
#include <string>
#include <tuple>

namespace qmel {
namespace {

// A desktop machine: pseudo file systems, runtime mounts, removable media,
// network shares, a RAM disk, escaped names and mounts stacked on each other.
const char* const desktopMountInfo =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
    "23 22 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw\n"
    "24 22 0:22 / /sys rw,nosuid,nodev,noexec,relatime shared:2 - sysfs sysfs rw\n"
    "25 24 0:23 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:3 - cgroup2 cgroup2 rw,nsdelegate\n"
    "26 22 0:5 / /dev rw,nosuid,relatime shared:4 - devtmpfs udev rw,size=8000000k,mode=755\n"
    "27 26 0:24 / /dev/pts rw,nosuid,noexec,relatime shared:5 - devpts devpts rw,gid=5,mode=620\n"
    "28 26 0:25 / /dev/shm rw,nosuid,nodev shared:6 - tmpfs tmpfs rw\n"
    "29 26 0:26 / /dev/mqueue rw,nosuid,nodev,noexec,relatime shared:7 - mqueue mqueue rw\n"
    "30 22 0:27 / /run rw,nosuid,nodev,noexec,relatime shared:8 - tmpfs tmpfs rw,size=1600000k,mode=755\n"
    "31 30 0:28 / /run/user/0 rw,nosuid,nodev,relatime shared:9 - tmpfs tmpfs rw,size=1600000k,mode=700\n"
    "32 30 0:29 / /run/docker/netns/default rw shared:10 - nsfs nsfs rw\n"
    "33 30 7:3 / /run/snapd/ns/lxd.mnt rw - squashfs /dev/loop3 ro\n"
    "34 22 8:1 / /boot/efi rw,relatime shared:11 - vfat /dev/sda1 rw,fmask=0077,codepage=437\n"
    "35 30 8:17 / /run/media/u/USB\\040STICK rw,nosuid,nodev,relatime shared:13 - vfat /dev/sdb1 rw,uid=1000\n"
    "36 22 11:0 / /media/cd ro,nosuid,nodev,relatime shared:14 - iso9660 /dev/sr0 ro,nojoliet\n"
    "37 22 0:40 / /mnt/nas rw,relatime shared:15 - cifs //server/roms rw,vers=3.1.1\n"
    "38 22 0:41 / /mnt/nfs rw,relatime shared:16 - nfs4 host:/export rw,vers=4.2\n"
    "39 22 0:42 / /mnt/ram rw,relatime shared:17 - tmpfs tmpfs rw,size=100m\n"
    "40 22 8:3 / /srv/my\\040games rw,relatime shared:18 - ext4 /dev/sda3 rw\n"
    "41 22 0:44 / /mnt/over rw,relatime - overlay overlay rw,lowerdir=/a,upperdir=/b,workdir=/c\n"
    "42 23 0:45 / /proc/sys/fs/binfmt_misc rw,relatime shared:19 - autofs systemd-1 rw\n"
    "43 22 0:46 / /mnt/ssh rw,nosuid,nodev,relatime shared:20 - fuse.sshfs me@host:/home/me rw,user_id=1000\n"
    "44 22 0:47 / /mnt/usb rw - tmpfs tmpfs rw\n"
    "45 44 8:33 / /mnt/usb rw,relatime - ext4 /dev/sdc1 rw\n"
    "46 22 8:49 / /mnt/gone rw - ext4 /dev/sdd1 rw\n"
    "47 46 0:48 / /mnt/gone rw - proc proc rw\n"
    "48 22 0:50 /@home /home rw,relatime shared:21 - btrfs /dev/sda4 rw,subvol=/@home\n"
    "49 22 0:51 / /mnt/qemu rw - 9p hostshare rw,trans=virtio\n"
    "50 22 0:52 / /mnt/\\134back\\011tab rw - ext4 /dev/sde1 rw\n";

// Facts as udev and sysfs would give them; remembers whom it was asked about.
class FakeDeviceFacts : public DeviceFacts {
public:
    // Labels keyed by mount source; tests may replace the whole map. A source missing from the map
    // yields an empty label.
    std::map<std::string, std::string> labels{
        {"/dev/sda2", "root"}, {"/dev/sda1", "EFI"}, {"/dev/sdb1", "USB STICK"},
        {"/dev/sr0", "ROM DISC"}, {"/dev/sdc1", "BACKUP"}};
    // Only this source reports as removable unless a test changes the set; in the desktop cases it
    // belongs to a stick the user may not enter.
    std::set<std::string> removableSources{"/dev/sdc1"};
    // Every source passed to label or removable, hits and misses alike, so a test can prove a
    // network source was never looked up.
    std::set<std::string> asked;

    // Records the source before the lookup, so a source with no label still counts as asked.
    std::string label(const MountEntry& mount) override
    {
        asked.insert(mount.source);
        const auto found = labels.find(mount.source);
        return found == labels.end() ? std::string() : found->second;
    }
    // Records the source just as label does, so a query through either method shows up in asked.
    bool removable(const MountEntry& mount) override
    {
        asked.insert(mount.source);
        return removableSources.contains(mount.source);
    }
    // Mount points that hold a file rather than a directory; mountsDirectory answers false only
    // for these and true for every other point.
    std::set<std::string> files;
    // Mount points that mountsDirectory was asked about, used to check which mounts had the
    // directory test run on them.
    std::set<std::string> askedForDirectory;
    bool mountsDirectory(const MountEntry& mount) override
    {
        askedForDirectory.insert(mount.mountPoint);
        return !files.contains(mount.mountPoint);
    }
    // Directories closed to the user, such as another user's /media/NAME.
    std::set<std::string> closed;
    // Every directory passed to mayEnter, used to check that entry rights are asked only for media
    // places.
    std::set<std::string> askedToEnter;
    // Refuses only the exact directory strings in closed; there is no prefix match, so a
    // subdirectory of a closed directory is allowed unless listed itself.
    bool mayEnter(const std::string& directory) override
    {
        askedToEnter.insert(directory);
        return !closed.contains(directory);
    }
};

// Builds a desktop whose home is /home/ followed by the user name and whose fstab is parsed from
// the given text. The administrator flag keeps its default, and the test that needs a root user
// sets the flag and the home itself.
Desktop desktopOf(const char* user, const char* fstab = "")
{
    Desktop desktop;
    desktop.userName = user;
    desktop.home = std::string("/home/") + user;
    desktop.fstab = parseFstab(fstab);
    return desktop;
}

// std::tie gives a tuple of references, so one EXPECT_EQ compares these five fields and prints
// them on mismatch; Volume fields not named here are not compared.
auto asTuple(const Volume& v) { return std::tie(v.root, v.kind, v.label, v.networkName, v.fileSystemType); }

// Checks field splitting and unescaping on the desktop fixture, whose lines are all well formed.
TEST(MountTable, ParsesMountInfoFields)
{
    // The fixture has 29 lines and none is malformed, so every line must come back as an entry.
    const std::vector<MountEntry> entries = parseMountInfo(desktopMountInfo);
    ASSERT_EQ(entries.size(), 29u);
    // Index 13 is the line with ID 35: its mount point has \040 turned into a space, and its
    // device 8:17 is split into major 8 and minor 17.
    const MountEntry& usb = entries[13];
    EXPECT_EQ(usb.mountPoint, "/run/media/u/USB STICK");
    EXPECT_EQ(usb.fileSystemType, "vfat");
    EXPECT_EQ(usb.source, "/dev/sdb1");
    EXPECT_EQ(usb.major, 8u);
    EXPECT_EQ(usb.minor, 17u);
    // Index 15 is the cifs line with ID 37: the source keeps its double slash as written, and
    // device 0:40 gives major 0.
    const MountEntry& nas = entries[15];
    EXPECT_EQ(nas.mountPoint, "/mnt/nas");
    EXPECT_EQ(nas.source, "//server/roms");
    EXPECT_EQ(nas.major, 0u);
    // The last line's \134 must become one backslash and \011 a tab.
    EXPECT_EQ(entries.back().mountPoint, "/mnt/\\back\ttab");
    EXPECT_EQ(entries[0].root, "/");
    // Index 26 is the line with ID 48, whose root field /@home marks a mount of part of a file
    // system, unlike the plain / of index 0.
    EXPECT_EQ(entries[26].root, "/@home");
}

// Each bad line fails in its own way: it is empty, has too few fields, lacks the " - " separator,
// has a non-numeric device, or ends right after the file system type.
TEST(MountTable, SkipsMalformedLines)
{
    // The one good line has two optional fields before the separator, so their count must not be
    // fixed.
    const std::vector<MountEntry> entries = parseMountInfo(
        "\n"
        "garbage\n"
        "1 2 8:1 / /no-separator rw ext4 /dev/sda1 rw\n"
        "1 2 x:y / /bad-device rw - ext4 /dev/sda1 rw\n"
        "1 2 8:1 / /cut-short rw - ext4\n"
        "1 2 8:1 / /ok rw master:3 shared:4 - ext4 /dev/sda1 rw");
    // Only the last line survives; the malformed lines are dropped without stopping the parse.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mountPoint, "/ok");
    EXPECT_EQ(entries[0].source, "/dev/sda1");
}

// Each decoder turns only its own escape form into bytes and leaves anything else exactly as
// written.
TEST(MountTable, DecodesEscapes)
{
    // An octal escape is a backslash and exactly three octal digits: \351 is 3*64+5*8+1 = 233,
    // byte 0xE9. A cut-short \04 stays as written, \xyz is not octal, and \8000 stays because 8 is
    // no octal digit.
    const std::pair<std::string, std::string> octal[] = {
        {"a\\040b", "a b"}, {"\\011\\012", "\t\n"}, {"\\134", "\\"}, {"\\351t\\351", "\xE9t\xE9"},
        {"end\\04", "end\\04"}, {"\\xyz", "\\xyz"}, {"\\8000", "\\8000"}, {"plain", "plain"}};
    for (const auto& [escaped, raw] : octal)
        EXPECT_EQ(decodeOctalEscapes(escaped), raw) << escaped;

    // A hex escape is \x and two hex digits of either case, so \x2f gives a slash. \xZZ and a
    // single digit stay as written, and an octal escape passes through the hex decoder untouched.
    const std::pair<std::string, std::string> hex[] = {
        {"USB\\x20STICK", "USB STICK"}, {"a\\x2fb", "a/b"}, {"\\xE9t\\xe9", "\xE9t\xE9"},
        {"\\xZZ", "\\xZZ"}, {"end\\x2", "end\\x2"}, {"\\040", "\\040"}};
    for (const auto& [escaped, raw] : hex)
        EXPECT_EQ(decodeHexEscapes(escaped), raw) << escaped;
}

// Ubuntu 22.04 for the user ana: snaps, the EFI partition, the runtime
// mounts of the session with the sandbox's document portal and GVfs, an
// AppImage's FUSE mount, ana's USB stick, her installation DVD and a disk
// image she opened (a loop device, like the snaps), and ben's stick.
const char* const ubuntuMountInfo =
    "22 29 0:20 / /sys rw,nosuid,nodev,noexec,relatime shared:7 - sysfs sysfs rw\n"
    "23 29 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:14 - proc proc rw\n"
    "24 29 0:5 / /dev rw,nosuid,relatime shared:2 - devtmpfs udev rw,size=8012344k,nr_inodes=2003086,mode=755,inode64\n"
    "25 24 0:22 / /dev/pts rw,nosuid,noexec,relatime shared:3 - devpts devpts rw,gid=5,mode=620,ptmxmode=000\n"
    "26 29 0:23 / /run rw,nosuid,nodev,noexec,relatime shared:5 - tmpfs tmpfs rw,size=1609876k,mode=755,inode64\n"
    "29 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw,errors=remount-ro\n"
    "27 22 0:6 / /sys/kernel/security rw,nosuid,nodev,noexec,relatime shared:8 - securityfs securityfs rw\n"
    "28 24 0:24 / /dev/shm rw,nosuid,nodev shared:4 - tmpfs tmpfs rw,inode64\n"
    "30 26 0:25 / /run/lock rw,nosuid,nodev,noexec,relatime shared:6 - tmpfs tmpfs rw,size=5120k,inode64\n"
    "31 22 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:9 - cgroup2 cgroup2 rw,nsdelegate\n"
    "32 22 0:27 / /sys/fs/pstore rw,nosuid,nodev,noexec,relatime shared:10 - pstore pstore rw\n"
    "33 22 0:28 / /sys/firmware/efi/efivars rw,nosuid,nodev,noexec,relatime shared:11 - efivarfs efivarfs rw\n"
    "34 22 0:29 / /sys/fs/bpf rw,nosuid,nodev,noexec,relatime shared:12 - bpf bpf rw,mode=700\n"
    "35 23 0:30 / /proc/sys/fs/binfmt_misc rw,relatime shared:15 - autofs systemd-1 rw,fd=29,pgrp=1,timeout=0,minproto=5,maxproto=5,direct,pipe_ino=17929\n"
    "36 24 0:19 / /dev/mqueue rw,nosuid,nodev,noexec,relatime shared:16 - mqueue mqueue rw\n"
    "37 24 0:31 / /dev/hugepages rw,relatime shared:17 - hugetlbfs hugetlbfs rw,pagesize=2M\n"
    "38 22 0:7 / /sys/kernel/debug rw,nosuid,nodev,noexec,relatime shared:18 - debugfs debugfs rw\n"
    "39 22 0:12 / /sys/kernel/tracing rw,nosuid,nodev,noexec,relatime shared:19 - tracefs tracefs rw\n"
    "40 22 0:32 / /sys/fs/fuse/connections rw,nosuid,nodev,noexec,relatime shared:20 - fusectl fusectl rw\n"
    "41 22 0:33 / /sys/kernel/config rw,nosuid,nodev,noexec,relatime shared:21 - configfs configfs rw\n"
    "63 29 7:0 / /snap/bare/5 ro,nodev,relatime shared:33 - squashfs /dev/loop0 ro,errors=continue\n"
    "66 29 7:1 / /snap/core22/1380 ro,nodev,relatime shared:35 - squashfs /dev/loop1 ro,errors=continue\n"
    "69 29 7:2 / /snap/firefox/4173 ro,nodev,relatime shared:37 - squashfs /dev/loop2 ro,errors=continue\n"
    "72 29 7:3 / /snap/gnome-42-2204/176 ro,nodev,relatime shared:39 - squashfs /dev/loop3 ro,errors=continue\n"
    "75 29 7:4 / /snap/gtk-common-themes/1535 ro,nodev,relatime shared:41 - squashfs /dev/loop4 ro,errors=continue\n"
    "78 29 7:5 / /snap/snapd/21465 ro,nodev,relatime shared:43 - squashfs /dev/loop5 ro,errors=continue\n"
    "84 29 259:1 / /boot/efi rw,relatime shared:47 - vfat /dev/nvme0n1p1 rw,fmask=0077,dmask=0077,codepage=437,iocharset=iso8859-1,shortname=mixed,errors=remount-ro\n"
    "87 35 0:40 / /proc/sys/fs/binfmt_misc rw,nosuid,nodev,noexec,relatime shared:49 - binfmt_misc binfmt_misc rw\n"
    "90 26 0:41 / /run/snapd/ns rw,nosuid,nodev,noexec,relatime - tmpfs tmpfs rw,size=1609876k,mode=755,inode64\n"
    "93 90 0:4 mnt:[4026532347] /run/snapd/ns/snap-store.mnt rw - nsfs nsfs rw\n"
    "1146 26 0:52 / /run/user/1000 rw,nosuid,nodev,relatime shared:628 - tmpfs tmpfs rw,size=1609872k,nr_inodes=402468,mode=700,uid=1000,gid=1000,inode64\n"
    "1160 1146 0:54 / /run/user/1000/gvfs rw,nosuid,nodev,relatime shared:640 - fuse.gvfsd-fuse gvfsd-fuse rw,user_id=1000,group_id=1000\n"
    "1175 1146 0:53 / /run/user/1000/doc rw,nosuid,nodev,relatime shared:645 - fuse.portal portal rw,user_id=1000,group_id=1000\n"
    "1190 29 0:60 / /tmp/.mount_ObsidiXk3Qp ro,nosuid,nodev,relatime shared:660 - fuse.Obsidian-1.5.3.AppImage Obsidian-1.5.3.AppImage ro,user_id=1000,group_id=1000\n"
    "1210 29 8:17 / /media/ana/KINGSTON rw,nosuid,nodev,relatime shared:670 - vfat /dev/sda1 rw,uid=1000,gid=1000,fmask=0022,dmask=0022,codepage=437,iocharset=iso8859-1,shortname=mixed,showexec,utf8,flush,errors=remount-ro\n"
    "1221 29 11:0 / /media/ana/Ubuntu\\04022.04.4\\040LTS\\040amd64 ro,nosuid,nodev,relatime shared:680 - iso9660 /dev/sr0 ro,nojoliet,check=s,map=n,blocksize=2048,uid=1000,gid=1000,dmode=500,fmode=400,iocharset=utf8\n"
    "1230 29 7:8 / /media/ana/GB\\040COLLECTION rw,nosuid,nodev,relatime shared:690 - ext4 /dev/loop8 rw\n"
    "1240 29 8:33 / /media/ben/BACKUP rw,nosuid,nodev,relatime shared:700 - ext4 /dev/sdc1 rw\n";

// No line carries x-gvfs-show or x-gvfs-hide. The comment lines and the swap line must be skipped,
// and /boot/efi, which this fstab names, is still absent from the expected volumes.
const char* const ubuntuFstab =
    "# /etc/fstab: static file system information.\n"
    "#\n"
    "# <file system> <mount point>   <type>  <options>       <dump>  <pass>\n"
    "# / was on /dev/nvme0n1p2 during installation\n"
    "UUID=0f6b3a1e-5c2d-4f8a-9b7e-2d3c4e5f6a7b /               ext4    errors=remount-ro 0       1\n"
    "# /boot/efi was on /dev/nvme0n1p1 during installation\n"
    "UUID=3A1B-2C4D  /boot/efi       vfat    umask=0077      0       1\n"
    "/swapfile                                 none            swap    sw              0       0\n";

// Fedora 39 on btrfs for the user ben: "/" and /home are subvolumes of one
// file system, /boot and /boot/efi partitions, /tmp in RAM, a subvolume and
// an sshfs share in his home (one in a hidden directory), his SD card and
// carla's phone under /run/media.
const char* const fedoraMountInfo =
    "65 1 0:32 /root / rw,relatime shared:1 - btrfs /dev/nvme0n1p3 rw,seclabel,compress=zstd:1,ssd,discard=async,space_cache=v2,subvolid=257,subvol=/root\n"
    "22 65 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:5 - proc proc rw\n"
    "23 65 0:22 / /sys rw,nosuid,nodev,noexec,relatime shared:6 - sysfs sysfs rw,seclabel\n"
    "24 65 0:5 / /dev rw,nosuid shared:2 - devtmpfs devtmpfs rw,seclabel,size=4096k,nr_inodes=1048576,mode=755,inode64\n"
    "25 23 0:7 / /sys/kernel/security rw,nosuid,nodev,noexec,relatime shared:7 - securityfs securityfs rw\n"
    "26 24 0:23 / /dev/shm rw,nosuid,nodev shared:3 - tmpfs tmpfs rw,seclabel,inode64\n"
    "27 24 0:24 / /dev/pts rw,nosuid,noexec,relatime shared:4 - devpts devpts rw,seclabel,gid=5,mode=620,ptmxmode=000\n"
    "28 65 0:25 / /run rw,nosuid,nodev shared:23 - tmpfs tmpfs rw,seclabel,size=3239448k,nr_inodes=819200,mode=755,inode64\n"
    "29 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:8 - cgroup2 cgroup2 rw,seclabel,nsdelegate,memory_recursiveprot\n"
    "33 23 0:30 / /sys/fs/selinux rw,nosuid,noexec,relatime shared:22 - selinuxfs selinuxfs rw\n"
    "48 65 0:42 / /tmp rw,nosuid,nodev shared:25 - tmpfs tmpfs rw,seclabel,size=8098620k,nr_inodes=1048576,inode64\n"
    "51 65 0:32 /home /home rw,relatime shared:27 - btrfs /dev/nvme0n1p3 rw,seclabel,compress=zstd:1,ssd,discard=async,space_cache=v2,subvolid=256,subvol=/home\n"
    "54 65 259:2 / /boot rw,relatime shared:29 - ext4 /dev/nvme0n1p2 rw,seclabel\n"
    "57 54 259:1 / /boot/efi rw,relatime shared:31 - vfat /dev/nvme0n1p1 rw,fmask=0077,dmask=0077,codepage=437,iocharset=ascii,shortname=winnt,errors=remount-ro\n"
    "60 65 0:45 / /var/lib/nfs/rpc_pipefs rw,relatime shared:33 - rpc_pipefs sunrpc rw\n"
    "70 51 0:32 /vm /home/ben/vm rw,relatime shared:37 - btrfs /dev/nvme0n1p3 rw,seclabel,compress=zstd:1,ssd,discard=async,space_cache=v2,subvolid=260,subvol=/vm\n"
    "980 28 0:55 / /run/user/1000 rw,nosuid,nodev,relatime shared:500 - tmpfs tmpfs rw,seclabel,size=1619720k,nr_inodes=404930,mode=700,uid=1000,gid=1000,inode64\n"
    "1010 980 0:57 / /run/user/1000/doc rw,nosuid,nodev,relatime shared:520 - fuse.portal portal rw,user_id=1000,group_id=1000\n"
    "1100 51 0:60 / /home/ben/remote rw,nosuid,nodev,relatime shared:560 - fuse.sshfs ben@nas:/srv/roms rw,user_id=1000,group_id=1000\n"
    "1110 51 0:61 / /home/ben/.cache/borg-mount rw,nosuid,nodev,relatime shared:570 - fuse.borgfs borgfs rw,user_id=1000,group_id=1000\n"
    "1120 28 179:1 / /run/media/ben/SD\\040CARD rw,nosuid,nodev,relatime shared:580 - exfat /dev/mmcblk0p1 rw,uid=1000,gid=1000,fmask=0022,dmask=0022,iocharset=utf8,errors=remount-ro\n"
    "1130 28 8:17 / /run/media/carla/PHONE rw,nosuid,nodev,relatime shared:590 - vfat /dev/sdb1 rw,uid=1001,gid=1001\n";

// No line has an x-gvfs option. The subvolume at /home/ben/vm has mountinfo root /vm, so being
// named here does not list it: in the expected volumes only "/" and the user's own places appear.
const char* const fedoraFstab =
    "UUID=9a8b7c6d-1e2f-4a5b-8c9d-0e1f2a3b4c5d /                       btrfs   subvol=root,compress=zstd:1 0 0\n"
    "UUID=5e6f7a8b-9c0d-4e1f-a2b3-c4d5e6f7a8b9 /boot                   ext4    defaults        1 2\n"
    "UUID=1A2B-3C4D          /boot/efi               vfat    umask=0077,shortname=winnt 0 2\n"
    "UUID=9a8b7c6d-1e2f-4a5b-8c9d-0e1f2a3b4c5d /home                   btrfs   subvol=home,compress=zstd:1 0 0\n"
    "UUID=9a8b7c6d-1e2f-4a5b-8c9d-0e1f2a3b4c5d /home/ben/vm            btrfs   subvol=vm,compress=zstd:1 0 0\n";

// Debian 12 for the user carl: a separate /home, a data partition fstab
// shows, a scratch disk under /media it hides, two CIFS shares (fstab shows
// one), his USB stick, and a folder of the stick bound into his home.
const char* const debianMountInfo =
    "21 27 0:20 / /sys rw,nosuid,nodev,noexec,relatime shared:7 - sysfs sysfs rw\n"
    "22 27 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw\n"
    "23 27 0:5 / /dev rw,nosuid,relatime shared:2 - devtmpfs udev rw,size=3992436k,nr_inodes=998109,mode=755,inode64\n"
    "24 23 0:22 / /dev/pts rw,nosuid,noexec,relatime shared:3 - devpts devpts rw,gid=5,mode=620,ptmxmode=000\n"
    "25 27 0:23 / /run rw,nosuid,nodev,noexec,relatime shared:5 - tmpfs tmpfs rw,size=804268k,mode=755,inode64\n"
    "27 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
    "28 21 0:6 / /sys/kernel/security rw,nosuid,nodev,noexec,relatime shared:8 - securityfs securityfs rw\n"
    "29 23 0:24 / /dev/shm rw,nosuid,nodev shared:4 - tmpfs tmpfs rw,inode64\n"
    "30 25 0:25 / /run/lock rw,nosuid,nodev,noexec,relatime shared:6 - tmpfs tmpfs rw,size=5120k,inode64\n"
    "31 21 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:9 - cgroup2 cgroup2 rw,nsdelegate,memory_recursiveprot\n"
    "55 27 8:3 / /home rw,relatime shared:30 - ext4 /dev/sda3 rw\n"
    "57 27 8:4 / /data rw,relatime shared:32 - ext4 /dev/sda4 rw\n"
    "59 27 8:5 / /media/carl/Scratch rw,relatime shared:34 - ext4 /dev/sda5 rw\n"
    "61 27 0:46 / /mnt/roms rw,relatime shared:36 - cifs //nas/roms rw,vers=3.1.1,cache=strict,username=carl,uid=1000,noforceuid,gid=1000,noforcegid,addr=192.168.1.20,file_mode=0755,dir_mode=0755,soft,nounix,serverino,mapposix,rsize=4194304,wsize=4194304,bsize=1048576,echo_interval=60,actimeo=1,closetimeo=1\n"
    "63 27 0:47 / /mnt/backup rw,relatime shared:38 - cifs //nas/backup rw,vers=3.1.1,cache=strict,username=root,uid=0,noforceuid,gid=0,noforcegid,addr=192.168.1.20,soft,nounix,serverino,mapposix\n"
    "600 25 0:50 / /run/user/1000 rw,nosuid,nodev,relatime shared:300 - tmpfs tmpfs rw,size=804264k,nr_inodes=201066,mode=700,uid=1000,gid=1000,inode64\n"
    "700 27 8:17 / /media/carl/STICK rw,nosuid,nodev,relatime shared:350 - vfat /dev/sdb1 rw,uid=1000,gid=1000,fmask=0022,dmask=0022,codepage=437,iocharset=ascii,shortname=mixed,showexec,utf8,flush,errors=remount-ro\n"
    "710 55 8:17 /roms /home/carl/roms rw,nosuid,nodev,relatime shared:350 - vfat /dev/sdb1 rw,uid=1000,gid=1000,fmask=0022,dmask=0022,codepage=437,iocharset=ascii,shortname=mixed,showexec,utf8,flush,errors=remount-ro\n";

// One line separates its fields with tabs, so the fstab parser must accept them. The x-gvfs-show
// options list /data and the first share, x-gvfs-hide drops the scratch disk under /media, and the
// bind line has no x-gvfs-show, so the folder bound into the home stays out.
const char* const debianFstab =
    "# /etc/fstab: static file system information.\n"
    "UUID=2b3c4d5e-6f7a-4b8c-9d0e-1f2a3b4c5d6e /               ext4    errors=remount-ro 0       1\n"
    "UUID=7a8b9c0d-1e2f-4a3b-8c4d-5e6f7a8b9c0d /home           ext4    defaults        0       2\n"
    "LABEL=DATA\t/data\text4\tdefaults,x-gvfs-show,x-gvfs-name=Data\t0\t2\n"
    "LABEL=Scratch /media/carl/Scratch ext4 defaults,nofail,x-gvfs-hide 0 2\n"
    "//nas/roms /mnt/roms cifs credentials=/home/carl/.smbcredentials,uid=1000,gid=1000,soft,x-gvfs-show 0 0\n"
    "//nas/backup /mnt/backup cifs credentials=/root/.smbcredentials,soft 0 0\n"
    "/media/carl/STICK/roms /home/carl/roms none bind,nofail 0 0\n";

// One desktop fixture: a name for failure messages, the mountinfo text, the desktop it is read
// for, and the volumes expected in the returned order.
struct DistroCase {
    const char* what;
    const char* mountInfo;
    Desktop desktop;
    // In every case the list begins with "/" and the remaining roots follow in ascending string
    // order; "GB COLLECTION" comes before "KINGSTON" because G sorts before K.
    std::vector<Volume> expected;
};

// What the file manager of each desktop lists, and nothing else.
TEST(MountTable, VolumesAFileManagerShowsOnRealDesktops)
{
    // Root carries a label only where the facts give its device one. Network volumes carry their
    // source as network name and no label. Mounts under /media are expected as removable even
    // though the fake reports none of these sources as removable. The stick under another user's
    // /media directory, the /snap images, the portal and the hidden backup mount are all absent.
    const DistroCase cases[] = {
        {"Ubuntu with snaps", ubuntuMountInfo, desktopOf("ana", ubuntuFstab),
         {{"/", VolumeKind::Fixed, "", "", "ext4"},
          {"/media/ana/GB COLLECTION", VolumeKind::Removable, "GB COLLECTION", "", "ext4"},
          {"/media/ana/KINGSTON", VolumeKind::Removable, "KINGSTON", "", "vfat"},
          {"/media/ana/Ubuntu 22.04.4 LTS amd64", VolumeKind::CdRom, "Ubuntu 22.04.4 LTS amd64", "", "iso9660"}}},
        {"Fedora with btrfs", fedoraMountInfo, desktopOf("ben", fedoraFstab),
         {{"/", VolumeKind::Fixed, "fedora", "", "btrfs"},
          {"/home/ben/remote", VolumeKind::Network, "", "ben@nas:/srv/roms", "fuse.sshfs"},
          {"/run/media/ben/SD CARD", VolumeKind::Removable, "SD CARD", "", "exfat"}}},
        {"Debian with a USB stick and CIFS shares", debianMountInfo, desktopOf("carl", debianFstab),
         {{"/", VolumeKind::Fixed, "", "", "ext4"},
          {"/data", VolumeKind::Fixed, "DATA", "", "ext4"},
          {"/media/carl/STICK", VolumeKind::Removable, "STICK", "", "vfat"},
          {"/mnt/roms", VolumeKind::Network, "", "//nas/roms", "cifs"}}},
    };
    for (const DistroCase& distro : cases) {
        FakeDeviceFacts facts;
        // A single label map serves all three cases, but sources repeat across them: /dev/sda1 is
        // the stick in the first case and the root in the third, and /dev/sdb1 is another user's
        // phone in the second case and the stick in the third.
        facts.labels = {{"/dev/nvme0n1p3", "fedora"}, {"/dev/sda1", "KINGSTON"},
                        {"/dev/sr0", "Ubuntu 22.04.4 LTS amd64"}, {"/dev/loop8", "GB COLLECTION"},
                        {"/dev/mmcblk0p1", "SD CARD"}, {"/dev/sda4", "DATA"}, {"/dev/sdb1", "STICK"}};
        // Compares pointers, not text; this works because each case stores the very same array
        // pointer.
        if (distro.mountInfo == debianMountInfo)
            facts.labels.erase("/dev/sda1");  // Debian's root has no label
        // Only this directory is closed. In the second case the other user's /run/media directory
        // is open to entry, yet the phone there is still absent, since /run/media shows only the
        // desktop user's own directory.
        facts.closed = {"/media/ben"};
        // The same fake answers every query for one case and is rebuilt for the next, so its
        // records hold only that case's questions.
        const std::vector<Volume> volumes = volumesFromMounts(parseMountInfo(distro.mountInfo), distro.desktop, facts);
        std::vector<std::string> roots;
        for (const Volume& volume : volumes)
            roots.push_back(volume.root);
        // Prints the roots that came out, so a wrong count shows which volume was added or lost.
        ASSERT_EQ(volumes.size(), distro.expected.size()) << distro.what << ": " << testing::PrintToString(roots);
        for (std::size_t i = 0; i < volumes.size(); ++i)
            EXPECT_EQ(asTuple(volumes[i]), asTuple(distro.expected[i])) << distro.what << ", row " << i;
        // Nothing is looked up for a network share: its server may be dead.
        for (const char* remote : {"//nas/roms", "//nas/backup", "ben@nas:/srv/roms"})
            EXPECT_FALSE(facts.asked.contains(remote)) << remote;
        // Every directory checked for entry must lie under /media or /run/media, so home and
        // system paths are never put through the entry check.
        for (const std::string& directory : facts.askedToEnter)
            EXPECT_TRUE(pathIsWithin(directory, "/media") || pathIsWithin(directory, "/run/media")) << directory;
    }
}

// Each rule on its own: "/" always; fstab's x-gvfs-show over everything,
// then its x-gvfs-hide; never a system file system type, a mount of part of
// a file system (bind, subvolume) or one in a hidden directory; otherwise
// only the user's media places.
TEST(MountTable, EachRuleShowsOrHides)
{
    // One shown-or-hidden case: its name, a mountinfo line, fstab text, the desktop user, and
    // whether the mount point must appear among the volumes.
    struct Rule {
        const char* what;
        std::string line;  // one mountinfo line, mount point /p unless said
        const char* fstab;
        const char* user;
        bool shown;
    };
    // Builds a minimal mountinfo line with fixed IDs and device and no optional fields, so a rule
    // changes only root, mount point, type and source. For example line("/", "/media/d", "ext4",
    // "/dev/sdz1") gives "100 1 8:9 / /media/d rw - ext4 /dev/sdz1 rw\n".
    const auto line = [](const char* root, const char* point, const char* type, const char* source) {
        return std::string("100 1 8:9 ") + root + " " + point + " rw - " + type + " " + source + " rw\n";
    };
    // The user is u unless said otherwise. /home/uu checks that a home is matched by whole path
    // components, and x-gvfs-showme checks that fstab options are matched by whole name. The root
    // user's case sees every user's /run/media directory.
    const Rule rules[] = {
        {"a disk under /media", line("/", "/media/d", "ext4", "/dev/sdz1"), "", "u", true},
        {"a disk deeper under /media", line("/", "/media/u/d/e", "ext4", "/dev/sdz1"), "", "u", true},
        {"/media itself", line("/", "/media", "ext4", "/dev/sdz1"), "", "u", false},
        {"another user's directory under /media", line("/", "/media/closed/d", "ext4", "/dev/sdz1"), "", "u", false},
        {"a device whose mount point is closed", line("/", "/media/u/closed", "ext4", "/dev/sdz1"), "", "u", false},
        {"under /run/media/USER", line("/", "/run/media/u/d", "vfat", "/dev/sdz1"), "", "u", true},
        {"under another user's /run/media", line("/", "/run/media/v/d", "vfat", "/dev/sdz1"), "", "u", false},
        {"root sees every user's /run/media", line("/", "/run/media/v/d", "vfat", "/dev/sdz1"), "", "root", true},
        {"/run/media/USER itself", line("/", "/run/media/u", "vfat", "/dev/sdz1"), "", "u", false},
        {"below the home", line("/", "/home/u/nas", "nfs4", "host:/export"), "", "u", true},
        {"the home itself", line("/", "/home/u", "ext4", "/dev/sdz1"), "", "u", false},
        {"a home that begins alike", line("/", "/home/uu/nas", "nfs4", "host:/export"), "", "u", false},
        {"a system place", line("/", "/srv/d", "ext4", "/dev/sdz1"), "", "u", false},
        {"a network share outside the user's places", line("/", "/mnt/nas", "cifs", "//s/r"), "", "u", false},
        {"fstab's x-gvfs-show", line("/", "/mnt/nas", "cifs", "//s/r"), "//s/r /mnt/nas cifs x-gvfs-show 0 0", "u", true},
        {"x-gvfs-show with a value", line("/", "/mnt/nas", "cifs", "//s/r"), "//s/r /mnt/nas cifs rw,x-gvfs-show=1 0 0", "u", true},
        {"an option that only begins alike", line("/", "/mnt/nas", "cifs", "//s/r"), "//s/r /mnt/nas cifs x-gvfs-showme 0 0", "u", false},
        {"fstab's line for another mount point", line("/", "/mnt/nas", "cifs", "//s/r"), "//s/r /mnt/na cifs x-gvfs-show 0 0", "u", false},
        {"an escaped fstab mount point", line("/", "/mnt/my\\040nas", "cifs", "//s/r"), "//s/r /mnt/my\\040nas cifs x-gvfs-show 0 0", "u", true},
        {"a commented fstab line", line("/", "/mnt/nas", "cifs", "//s/r"), "#//s/r /mnt/nas cifs x-gvfs-show 0 0", "u", false},
        {"fstab's x-gvfs-hide", line("/", "/media/d", "ext4", "/dev/sdz1"), "/dev/sdz1 /media/d ext4 x-gvfs-hide 0 0", "u", false},
        {"x-gvfs-show wins over x-gvfs-hide", line("/", "/media/d", "ext4", "/dev/sdz1"), "/dev/sdz1 /media/d ext4 x-gvfs-hide,x-gvfs-show 0 0", "u", true},
        {"x-gvfs-hide never hides /", line("/", "/", "ext4", "/dev/sdz1"), "/dev/sdz1 / ext4 x-gvfs-hide 0 0", "u", true},
        {"a RAM disk under /media", line("/", "/media/ram", "tmpfs", "tmpfs"), "", "u", false},
        {"a RAM disk fstab shows", line("/", "/mnt/ram", "tmpfs", "tmpfs"), "tmpfs /mnt/ram tmpfs size=1g,x-gvfs-show 0 0", "u", true},
        {"the sandbox's document portal", line("/", "/home/u/doc", "fuse.portal", "portal"), "", "u", false},
        {"GVfs's own mount", line("/", "/home/u/gvfs", "fuse.gvfsd-fuse", "gvfsd-fuse"), "", "u", false},
        {"a squashfs image under /media", line("/", "/media/u/img", "squashfs", "/dev/loop9"), "", "u", true},
        {"a snap", line("/", "/snap/core22/1380", "squashfs", "/dev/loop1"), "", "u", false},
        {"a bind mount under /media", line("/roms", "/media/u/roms", "ext4", "/dev/sdz1"), "", "u", false},
        {"a subvolume below the home", line("/@games", "/home/u/games", "btrfs", "/dev/sdz2"), "", "u", false},
        {"a bind mount fstab shows", line("/roms", "/srv/roms", "ext4", "/dev/sdz1"), "/x /srv/roms none bind,x-gvfs-show 0 0", "u", true},
        {"a hidden directory under /media", line("/", "/media/u/.hidden", "ext4", "/dev/sdz1"), "", "u", false},
        {"a hidden directory in the home", line("/", "/home/u/.cache/m", "fuse.sshfs", "h:/"), "", "u", false},
        {"a hidden directory fstab shows", line("/", "/home/u/.m", "fuse.sshfs", "h:/"), "h:/ /home/u/.m fuse.sshfs x-gvfs-show 0 0", "u", true},
    };
    // Each rule gets a fresh fake and desktop, so facts and fstab never carry over from one rule
    // to the next.
    for (const Rule& rule : rules) {
        FakeDeviceFacts facts;
        // Closes both another user's directory and one mount point itself; the device at
        // /media/u/closed must be hidden, so the mount point is checked too, not only the
        // directories above it.
        facts.closed = {"/media/closed", "/media/u/closed"};
        Desktop desktop = desktopOf(rule.user, rule.fstab);
        // A root desktop has its home at /root rather than /home/root, and the administrator flag
        // is what lets every user's /run/media show.
        if (std::string_view(rule.user) == "root") {
            desktop.home = "/root";
            desktop.administrator = true;
        }
        const std::vector<MountEntry> entries = parseMountInfo(rule.line);
        // Makes sure the line parsed, so a hidden result can never come from a line that was
        // dropped.
        ASSERT_EQ(entries.size(), 1u) << rule.what;
        bool shown = false;
        // A rule counts as shown only if a volume carries its own mount point; "/" is always
        // listed as well, so the number of volumes would prove nothing.
        for (const Volume& volume : volumesFromMounts(entries, desktop, facts))
            shown = shown || volume.root == entries[0].mountPoint;
        EXPECT_EQ(shown, rule.shown) << rule.what;
    }
}

// Containers bind-mount files such as /etc/hosts. Only fstab's x-gvfs-show
// shows a mount of part of a file system; whether one holds a file is then
// asked only of local file systems reached through local ones.
TEST(MountTable, BindMountedFilesAreNoVolumes)
{
    // A container's table: an overlay root, files bind-mounted from the host disk, one bound
    // directory at /work, a bound tmpfs file, binds nested under an nfs, an autofs and a FUSE
    // mount, and binds whose own file system is nfs or FUSE.
    const char* const containerMountInfo =
        "500 400 0:50 / / rw,relatime - overlay overlay rw,lowerdir=/l,upperdir=/u,workdir=/w\n"
        "501 500 254:0 /var/lib/docker/containers/c1/hosts /etc/hosts rw - ext4 /dev/vda rw\n"
        "502 500 254:0 /var/lib/docker/containers/c1/resolv.conf /etc/resolv.conf rw - ext4 /dev/vda rw\n"
        "503 500 254:0 /data /work rw - ext4 /dev/vda rw\n"
        "504 500 0:63 /run/file /srv/ramfile rw - tmpfs tmpfs rw\n"
        "505 500 0:60 / /mnt/nfs rw - nfs4 host:/export rw\n"
        "506 505 254:0 /data/file /mnt/nfs/inner rw - ext4 /dev/vda rw\n"
        "507 500 0:61 /sub/file /mnt/netbind rw - nfs4 host:/export rw\n"
        "508 500 0:62 /x /mnt/sshbind rw - fuse.sshfs me@host:/ rw\n"
        "509 500 0:64 / /mnt/auto rw - autofs systemd-1 rw\n"
        "510 509 254:0 /data/g /mnt/auto/g rw - ext4 /dev/vda rw\n"
        "511 500 0:65 / /mnt/fuse rw - fuse.local local rw\n"
        "512 511 254:0 /data/h /mnt/fuse/h rw - ext4 /dev/vda rw\n";
    FakeDeviceFacts facts;
    // Every bind here except /work is reported as holding a file.
    facts.files = {"/etc/hosts", "/etc/resolv.conf", "/srv/ramfile", "/mnt/nfs/inner",
                   "/mnt/netbind", "/mnt/sshbind", "/mnt/auto/g", "/mnt/fuse/h"};
    // Gives x-gvfs-show to every mount whose root is not "/", so each bind passes the fstab rule
    // and only the file check can drop it.
    std::string fstab;
    for (const MountEntry& entry : parseMountInfo(containerMountInfo)) {
        if (entry.root != "/")
            fstab += "x " + entry.mountPoint + " none bind,x-gvfs-show 0 0\n";
    }
    // Reads the same text again, so the entries match those the fstab was built from.
    const std::vector<Volume> volumes =
        volumesFromMounts(parseMountInfo(containerMountInfo), desktopOf("u", fstab.c_str()), facts);

    // Only the roots are compared, since kinds and labels play no part in this rule.
    std::vector<std::string> roots;
    for (const Volume& volume : volumes)
        roots.push_back(volume.root);
    // Behind a network, FUSE or automount mount the answer could hang: those stay.
    EXPECT_EQ(roots, (std::vector<std::string>{"/", "/mnt/auto/g", "/mnt/fuse/h", "/mnt/netbind", "/mnt/nfs/inner",
                                               "/mnt/sshbind", "/work"}));
    // Exactly four mounts are asked about: the three local files reached through local mounts,
    // which are dropped, and /work, which stays as a directory. The overlay root is never asked.
    EXPECT_EQ(facts.askedForDirectory,
              (std::set<std::string>{"/etc/hosts", "/etc/resolv.conf", "/srv/ramfile", "/work"}));
}

// The same on this machine: a file and a directory bind-mounted in a mount
// namespace of the test's own, with an fstab that shows both, and a third
// bind mount that fstab does not show.
TEST(MountTable, ThisMachineListsABindMountedDirectoryButNoFile)
{
    // Files and directories are made before the child starts, so the parent knows the expected
    // paths and the child mounts onto them.
    test::TempDir dir;
    dir.write("source.txt", "file");
    dir.write("file-point", "");
    dir.makeDirectory("source-dir");
    dir.makeDirectory("dir-point");
    dir.makeDirectory("unlisted-point");
    // The lambda runs in a child, so its mounts live only in that child's namespace and its
    // results come back as string fields.
    const auto result = test::runInChild([&]() -> std::vector<std::string> {
        // An empty string means success; each later setup step runs only while no reason for
        // failure has been given.
        std::string missing = test::enterPrivateMountNamespace();
        if (missing.empty())
            missing = test::mountHere((dir / "source.txt").c_str(), dir / "file-point", nullptr, MS_BIND, nullptr);
        if (missing.empty())
            missing = test::mountHere((dir / "source-dir").c_str(), dir / "dir-point", nullptr, MS_BIND, nullptr);
        if (missing.empty())
            missing = test::mountHere((dir / "source-dir").c_str(), dir / "unlisted-point", nullptr, MS_BIND, nullptr);
        if (!missing.empty())
            return {test::SkipMarker, missing};
        // Lists only the first two binds, each with x-gvfs-show; the / on the TempDir binds
        // tighter than +, so each path is built before it is joined.
        const std::string fstab = dir / "source.txt" + " " + dir / "file-point" + " none bind,x-gvfs-show 0 0\n" +
                                  dir / "source-dir" + " " + dir / "dir-point" + " none bind,x-gvfs-show 0 0\n";
        // The fstab must be in place before systemVolumes runs, since that call is what reads it.
        if (!test::usePrivateFstab(dir, fstab))
            return {test::SkipMarker, "cannot put an fstab of the test's own in place"};
        std::vector<std::string> shown;
        // Keeps only roots inside the temp directory, since this machine's own volumes vary.
        for (const Volume& volume : systemVolumes())
            if (pathIsWithin(volume.root, dir.path()))
                shown.push_back(volume.root);
        return shown;
    });
    // A first field equal to SkipMarker means the child could not set things up, and the second
    // field says why.
    if (!result.fields.empty() && result.fields[0] == test::SkipMarker)
        GTEST_SKIP() << result.fields[1];
    ASSERT_TRUE(result.exitedCleanly);
    // Only the bound directory remains: the bound file fails the directory check, and the unlisted
    // bind lacks x-gvfs-show.
    EXPECT_EQ(result.fields, std::vector<std::string>{dir / "dir-point"});
}

// "/" leads the list even when no mountinfo line is for "/" itself.
TEST(MountTable, RootIsShownEvenWithoutItsOwnEntry)
{
    FakeDeviceFacts facts;
    // A single mount under /media with no line for "/"; the result is two volumes with "/" first.
    const std::vector<Volume> volumes =
        volumesFromMounts(parseMountInfo("5 1 8:1 / /media/data rw - ext4 /dev/sdx1 rw\n"), desktopOf("u"), facts);
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[0].root, "/");
    EXPECT_EQ(volumes[1].root, "/media/data");

    // Also when "/" mounts part of a file system, whatever the facts say.
    facts.files = {"/"};
    // "/" here mounts /srv/jail of its device, which would mark any other mount as part of a file
    // system; even though the facts call "/" a file, it stays and is never asked about.
    const std::vector<Volume> chrooted =
        volumesFromMounts(parseMountInfo("1 0 8:1 /srv/jail / rw - ext4 /dev/sdx1 rw\n"), desktopOf("u"), facts);
    ASSERT_EQ(chrooted.size(), 1u);
    EXPECT_EQ(chrooted[0].root, "/");
    EXPECT_TRUE(facts.askedForDirectory.empty());
}

TEST(MountTable, PathWithinComparesWholeComponents)
{
    // Paths are compared by whole components: /mnt/ab is not within /mnt/a, a path is within
    // itself, and every path is within "/".
    const std::tuple<std::string, std::string, bool> cases[] = {
        {"/mnt/a/b", "/mnt/a", true}, {"/mnt/a", "/mnt/a", true}, {"/mnt/ab", "/mnt/a", false},
        {"/mnt", "/mnt/a", false},    {"/x/y", "/", true},        {"/", "/", true},
    };
    for (const auto& [path, directory, within] : cases)
        EXPECT_EQ(pathIsWithin(path, directory), within) << path << " in " << directory;
}

// shownMounts returns the entries behind the listed volumes; mountHolding picks the shown mount
// point with the longest whole-component match for a path.
TEST(MountTable, VolumeRootIsTheLongestShownPrefix)
{
    FakeDeviceFacts facts;
    // Closes the other user's media directory, so that user's backup disk is not a shown mount.
    facts.closed = {"/media/ben"};
    const std::vector<MountEntry> shown =
        shownMounts(parseMountInfo(ubuntuMountInfo), desktopOf("ana", ubuntuFstab), facts);
    // KINGSTONE only shares letters with KINGSTON, so it falls to "/". Mounts that are not shown
    // (/snap, the closed directory, /proc, the portal, /boot/efi) also give "/", and this fixture
    // has no mount for the home.
    const std::pair<std::string, std::string> cases[] = {
        {"/media/ana/KINGSTON/gb/zelda", "/media/ana/KINGSTON"},
        {"/media/ana/KINGSTON", "/media/ana/KINGSTON"},
        {"/media/ana/KINGSTONE", "/"},
        {"/media/ana/GB COLLECTION/gb", "/media/ana/GB COLLECTION"},
        {"/snap/firefox/4173/usr", "/"},
        {"/media/ben/BACKUP/roms", "/"},
        {"/proc/1", "/"},
        {"/run/user/1000/doc/x", "/"},
        {"/boot/efi/EFI", "/"},
        {"/home/ana/roms", "/"},
    };
    for (const auto& [directory, root] : cases) {
        // Because "/" is always among the shown mounts, any absolute path has a holder, so a null
        // result fails the test.
        const MountEntry* mount = mountHolding(shown, directory);
        ASSERT_NE(mount, nullptr) << directory;
        EXPECT_EQ(mount->mountPoint, root) << directory;
    }
}

// Each row gives a type, whether names are case sensitive, and whether case is kept. msdos does
// neither; vfat, exfat, cifs, smb3, iso9660 and hfsplus keep case but do not tell it apart.
TEST(MountTable, CaseFlagsFollowTheFileSystemType)
{
    const std::tuple<std::string, bool, bool> cases[] = {
        {"ext4", true, true},    {"btrfs", true, true},  {"tmpfs", true, true},   {"nfs4", true, true},
        {"vfat", false, true},   {"exfat", false, true}, {"msdos", false, false}, {"cifs", false, true},
        {"smb3", false, true},   {"iso9660", false, true}, {"hfsplus", false, true},
    };
    for (const auto& [type, sensitive, preserving] : cases) {
        const CaseFlags flags = caseFlagsForFileSystem(type);
        EXPECT_EQ(flags.caseSensitive, sensitive) << type;
        EXPECT_EQ(flags.casePreserving, preserving) << type;
    }

    // The mount holding a directory decides, covered mounts included.
    const std::vector<MountEntry> all = parseMountInfo(desktopMountInfo);
    EXPECT_EQ(mountHolding(all, "/boot/efi/EFI/BOOT")->fileSystemType, "vfat");
    // Two entries share /mnt/usb, tmpfs with ID 44 and ext4 with ID 45 mounted over it; the later
    // entry, the one on top, must win.
    EXPECT_EQ(mountHolding(all, "/mnt/usb/roms")->fileSystemType, "ext4");
    // Here proc is stacked over ext4 on /mnt/gone; the top entry wins even though proc is a system
    // type, since nothing was filtered.
    EXPECT_EQ(mountHolding(all, "/mnt/gone/x")->fileSystemType, "proc");
}

// Reads this machine's real mount table, so only properties that hold on any system are checked.
TEST(MountTable, ThisMachineShowsRootFirstInStableOrder)
{
    const std::vector<Volume> volumes = systemVolumes();
    // The list always holds "/", so it can never be empty.
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front().root, "/");
    for (std::size_t i = 1; i < volumes.size(); ++i) {
        // Roots rise strictly from the first pair on, which also rules out duplicates; "/" sorts
        // before every longer absolute path.
        EXPECT_LT(volumes[i - 1].root, volumes[i].root);
        // No volume may come from the /proc, /sys or /dev trees.
        EXPECT_FALSE(pathIsWithin(volumes[i].root, "/proc") || pathIsWithin(volumes[i].root, "/sys") ||
                     pathIsWithin(volumes[i].root, "/dev"))
            << volumes[i].root;
    }
}

}  // namespace
}  // namespace qmel
