/*
 * Gives a run a directory of its own inside QMel's private directory, fills it with copies of the
 * files the run needs, and afterwards moves what the program left there back to the directory it
 * stands for. makePrivateFolder comes first and returns the open folder. copyInto then copies each
 * needed file into it under a new name. It records each copy's stat and its source's stat in
 * folder.copied. returnPrivateFolder is handed those records as a plain pointer and count. It
 * returns files one at a time through returnFile, deletes each one that went back, and finally
 * removes the folder.
 */
#include "platform/posix/PrivateFolder.h"

#include "platform/posix/Owners.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qmel {

namespace {

// Identity only: the same device and inode, whatever the content.
bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool unchanged(const struct stat& then, const struct stat& now)
{
    // The same file, with the same size and the same modification time down to the nanosecond.
    return sameFile(then, now) && then.st_size == now.st_size && then.st_mtim.tv_sec == now.st_mtim.tv_sec &&
           then.st_mtim.tv_nsec == now.st_mtim.tv_nsec;
}

// Copies from's whole content to the start of to. Async-signal-safe.
bool copyContent(int from, int to)
{
    char buffer[65536];
    // Offsets are explicit through pread and pwrite, so the shared file position of either
    // descriptor is never moved.
    off_t at = 0;
    for (;;) {
        const ssize_t got = pread(from, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return ftruncate(to, at) == 0 && fsync(to) == 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = pwrite(to, buffer + done, static_cast<std::size_t>(got - done), at + done);
            if (put < 0 && errno == EINTR)
                continue;
            // A write of zero bytes counts as failure, so the loop cannot spin forever.
            if (put <= 0)
                return false;
            done += put;
        }
        at += got;
    }
}

const CopiedFile* findCopied(const CopiedFile* copied, std::size_t count, const char* name)
{
    // A linear search by exact name, with no allocation.
    for (std::size_t i = 0; i < count; ++i) {
        if (std::strcmp(copied[i].name.c_str(), name) == 0)
            return &copied[i];
    }
    return nullptr;
}

// One file of the folder back where it belongs; true when it may go.
bool returnFile(int folder, int original, const char* name, const CopiedFile* copied, std::size_t copiedCount)
{
    // O_NOFOLLOW makes a symbolic link fail to open, and O_NONBLOCK keeps a FIFO from blocking.
    // Either way the entry returns false and stays in the folder, as does anything that is not a
    // regular file.
    const int made = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (made < 0)
        return false;
    bool done = false;
    if (fstat(made, &st) == 0 && S_ISREG(st.st_mode)) {
        const CopiedFile* was = findCopied(copied, copiedCount, name);
        // A copy whose changes are not meant to go back, or that the program left as it was, needs
        // no write and may simply be deleted.
        if (was && (!was->returnChanges || unchanged(was->copy, st))) {
            done = true;
        } else if (was) {
            // Only over the very file copied in, as it was then.
            const int target = openat(original, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            struct stat now;
            // The target is written only if it is the same inode, size and modification time as
            // when it was copied, and if it has no second hard link.
            done = target >= 0 && fstat(target, &now) == 0 && unchanged(was->original, now) && now.st_nlink == 1 &&
                   copyContent(made, target);
            if (target >= 0)
                close(target);
        } else {
            // A new file, only under a name still free there.
            const int target = openat(original, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                      st.st_mode & 0777);
            done = target >= 0 && copyContent(made, target);
            if (target >= 0) {
                close(target);
                // A partly written new file is removed, so the name is free again and the copy
                // stays in the folder.
                if (!done)
                    unlinkat(original, name, 0);
            }
        }
    }
    close(made);
    return done;
}

}  // namespace

bool othersMayWrite(const struct stat& directory)
{
    // The group-write and other-write bits both count, as does an owner that fails isTrustedOwner.
    return !isTrustedOwner(directory.st_uid) || (directory.st_mode & (S_IWGRP | S_IWOTH));
}

PrivateFolder makePrivateFolder(int parent, const std::string& parentPath, int original, std::string& failure)
{
    PrivateFolder made;
    // mkdtemp replaces the six X's with a unique suffix and creates the directory with mode 0700.
    std::string path = parentPath + "/drive-XXXXXX";
    if (!mkdtemp(path.data())) {
        failure = "cannot make a folder in " + parentPath + ": " + std::strerror(errno);
        return made;
    }
    // For a parentPath of "/p" and a path of "/p/drive-a1B2c3", this gives "drive-a1B2c3".
    made.name = path.substr(parentPath.size() + 1);
    made.folder = openat(parent, made.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (made.folder < 0) {
        failure = "cannot open " + path + ": " + std::strerror(errno);
        // The new directory is removed again, and folder stays -1, which is how the caller sees
        // the failure.
        unlinkat(parent, made.name.c_str(), AT_REMOVEDIR);
        return made;
    }
    made.parent = parent;
    made.original = original;
    return made;
}

std::string copyInto(PrivateFolder& folder, int from, const std::string& name, bool returnChanges)
{
    CopiedFile file;
    file.name = name;
    file.returnChanges = returnChanges;
    // The source's stat is taken before the copy, and returnFile later compares the original's
    // current state against it.
    if (fstat(from, &file.original) != 0)
        return std::strerror(errno);
    const int to = openat(folder.folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          file.original.st_mode & 0777);
    if (to < 0)
        return std::strerror(errno);
    const bool copied = copyContent(from, to) && fstat(to, &file.copy) == 0;
    // errno is saved before close can overwrite it; EIO stands in when no error number was left.
    const int error = errno;
    close(to);
    if (!copied)
        return std::strerror(error ? error : EIO);
    // Only a complete copy is recorded.
    folder.copied.push_back(std::move(file));
    return {};
}

void returnPrivateFolder(int parent, const char* name, int folder, int original, const CopiedFile* copied,
                         std::size_t copiedCount)
{
    // A separate open of "." gives the listing its own offset, so rewinding and reading it leaves
    // the folder descriptor untouched.
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    // Returned files are removed as the listing goes: read it anew until a
    // pass returns nothing more.
    for (bool more = true; more;) {
        more = false;
        // Each pass starts again from the first entry.
        lseek(listing, 0, SEEK_SET);
        // The aligned buffer lets the records the kernel writes be read through Entry.
        alignas(8) char entries[8192];
        long got;
        while ((got = syscall(SYS_getdents64, listing, entries, sizeof entries)) > 0) {
            for (long at = 0; at < got;) {
                // This matches the kernel's linux_dirent64 record layout, and name begins the
                // NUL-terminated entry name.
                struct Entry {
                    ino64_t inode;
                    off64_t offset;
                    unsigned short length;
                    unsigned char type;
                    char name[1];
                };
                const auto* entry = reinterpret_cast<const Entry*>(entries + at);
                // length is the full record size, which steps to the next record.
                at += entry->length;
                if (std::strcmp(entry->name, ".") == 0 || std::strcmp(entry->name, "..") == 0)
                    continue;
                // Only entries that went back and were then deleted set more; a pass that deletes
                // nothing ends the loop.
                if (returnFile(folder, original, entry->name, copied, copiedCount) &&
                    unlinkat(folder, entry->name, 0) == 0)
                    more = true;
            }
        }
    }
    close(listing);
    // The folder is removed only when it is empty; otherwise it stays with whatever could not go
    // back.
    unlinkat(parent, name, AT_REMOVEDIR);
}

}  // namespace qmel
