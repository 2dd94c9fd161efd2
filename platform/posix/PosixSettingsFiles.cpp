// Settings files on POSIX: the case-insensitive name lookup, the bounded
// read, and the replace: atomic where it can be, else in place.

#include "platform/posix/PosixPlatform.h"

#include "platform/posix/Owners.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qmel {

namespace {

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return fold(x) == fold(y);
           });
}

// A path cut at its last "/": the directory to open, the prefix that rebuilds
// the path when put before a name, and the name.
struct PathParts {
    std::string directory;
    std::string prefix;
    std::string name;
};

PathParts splitPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", "", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(0, slash + 1), path.substr(slash + 1)};
}

template <typename Visit>
void forEachName(const std::string& directory, Visit visit)
{
    DIR* dir = opendir(directory.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            visit(name);
    }
    closedir(dir);
}

// --- atomic replace helpers ----------------------------------------------------

// Reads a symbolic link of the user's or root's, looked at and read as one
// entry: false for another user's link, which could point a save at any file
// of the user's, whatever the folder's mode.
bool readTrustedLink(const std::string& link, std::string& text)
{
    const int fd = open(link.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool read = false;
    if (fstat(fd, &st) == 0 && S_ISLNK(st.st_mode) && isTrustedOwner(st.st_uid)) {
        text.assign(4096, '\0');
        const ssize_t length = readlinkat(fd, "", text.data(), text.size());
        read = length > 0 && static_cast<std::size_t>(length) < text.size();
        text.resize(read ? static_cast<std::size_t>(length) : 0);
    }
    close(fd);
    return read;
}

// Where the symbolic link at path finally points, also when that file does not
// exist yet (writing through a dangling link creates its target, as a shell
// would). Every link met on the way, in the targets' directories too, is
// looked at before it is followed. False when one may not be followed, on a
// loop, or when the way is broken before its last part.
bool followLinks(const std::string& path, std::string& target)
{
    const PathParts parts = splitPath(path);
    std::string done = parts.directory;  // no link left in it, or chosen by the user
    std::vector<std::string> rest = {parts.name};  // what is still to walk, last part first
    int links = 0;
    while (!rest.empty()) {
        const std::string part = std::move(rest.back());
        rest.pop_back();
        if (part.empty() || part == ".")
            continue;
        // done holds no link, so its ".." is its parent, as the kernel sees it.
        const std::string next = (done == "/" ? "" : done) + "/" + part;
        struct stat st;
        if (lstat(next.c_str(), &st) != 0) {
            if (errno != ENOENT || !std::all_of(rest.begin(), rest.end(), [](const std::string& p) {
                    return p.empty() || p == ".";
                }))
                return false;
            target = next;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            done = next;
            continue;
        }
        std::string text;
        if (++links > 40 || !readTrustedLink(next, text))
            return false;
        if (text.starts_with('/'))
            done = "/";
        for (std::size_t end = text.size(); end != std::string::npos && end > 0;) {
            const std::size_t slash = text.rfind('/', end - 1);
            rest.push_back(text.substr(slash == std::string::npos ? 0 : slash + 1,
                                       end - (slash == std::string::npos ? 0 : slash + 1)));
            end = slash;
        }
    }
    target = done;
    return true;
}

mode_t currentUmask()
{
    // /proc tells without the race of setting the mask and putting it back.
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        std::string status(8192, '\0');
        const ssize_t length = read(fd, status.data(), status.size());
        close(fd);
        status.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
        const std::size_t field = status.find("\nUmask:");
        if (field != std::string::npos)
            return static_cast<mode_t>(std::strtoul(status.c_str() + field + 7, nullptr, 8)) & 0777;
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - written, std::size_t{1} << 30);
        const ssize_t count = write(fd, bytes.data() + written, chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// Writes over the old bytes without cutting the file first, so a failed
// write leaves at least the old length; then cuts it to the new length.
// Never through a second hard link: another user may have linked a file of
// the user's under the settings file's name.
WriteStatus overwriteInPlace(int fd, const struct stat& file, const std::string& bytes)
{
    if (file.st_nlink != 1)
        return WriteStatus::CannotCreate;
    if (lseek(fd, 0, SEEK_SET) != 0 || !writeAll(fd, bytes))
        return WriteStatus::ShortWrite;
    if (ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || fsync(fd) != 0)
        return WriteStatus::ShortWrite;
    return WriteStatus::Ok;
}

// A descriptor closed when it goes out of scope.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() { close(); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // False when the close reports a failed write.
    bool close()
    {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

void syncDirectory(const std::string& directory)
{
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}


// Replaces target by a new file, or, where no new file can take its place,
// overwrites it; existing describes the old file, nullptr when there is none.
WriteStatus replaceOrOverwrite(const std::string& target, const struct stat* existingFile, const std::string& bytes)
{
    const bool exists = existingFile != nullptr;
    // The old file's own write permission decides, as for a plain overwrite:
    // a rename would replace a file the user may not write.
    // Not through a link put in its place since it was looked at.
    OpenFile old(exists ? open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW) : -1);
    if (exists && !old.valid())
        return WriteStatus::CannotCreate;
    // Only a file of the user's or root's, as opened: another user's file
    // under a settings file's name is theirs to change, not a save's.
    struct stat opened{};
    if (exists && (fstat(old.fd(), &opened) != 0 || opened.st_dev != existingFile->st_dev ||
                   opened.st_ino != existingFile->st_ino || !isTrustedOwner(opened.st_uid)))
        return WriteStatus::CannotCreate;

    const PathParts targetParts = splitPath(target);
    std::string temporary = targetParts.prefix + "." + targetParts.name.substr(0, 200) + ".XXXXXX";
    OpenFile fresh(mkostemp(temporary.data(), O_CLOEXEC));
    if (!fresh.valid())
        return exists ? overwriteInPlace(old.fd(), opened, bytes) : WriteStatus::CannotCreate;

    if (exists) {
        // A copy that would change hands is no replacement: write the old file instead.
        if ((existingFile->st_uid != geteuid() || existingFile->st_gid != getegid()) &&
            fchown(fresh.fd(), existingFile->st_uid, existingFile->st_gid) != 0) {
            unlink(temporary.c_str());
            return overwriteInPlace(old.fd(), opened, bytes);
        }
        fchmod(fresh.fd(), existingFile->st_mode & 07777);
    } else {
        fchmod(fresh.fd(), 0666 & ~currentUmask());
    }

    const bool written = writeAll(fresh.fd(), bytes) && fsync(fresh.fd()) == 0;
    if (!fresh.close() || !written) {
        unlink(temporary.c_str());
        return WriteStatus::ShortWrite;
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        // A sticky directory or a mount point refuses the rename, not the write.
        return exists ? overwriteInPlace(old.fd(), opened, bytes) : WriteStatus::CannotCreate;
    }
    syncDirectory(targetParts.directory);
    return WriteStatus::Ok;
}
}  // namespace

std::string PosixPlatform::resolveName(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) == 0)
        return path;
    const PathParts parts = splitPath(path);
    if (parts.name.empty())
        return path;
    // Several variants: take the smallest, so every run picks the same one.
    std::string best;
    bool found = false;
    forEachName(parts.directory, [&](std::string_view name) {
        if (equalsIgnoringAsciiCase(name, parts.name) && (!found || name < best)) {
            best = name;
            found = true;
        }
    });
    return found ? parts.prefix + best : path;
}

ReadStatus PosixPlatform::readFile(const std::string& path, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    // Non-blocking, so that a FIFO of that name cannot stall the open.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return ReadStatus::CannotOpen;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ReadStatus::CannotOpen;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        close(fd);
        return ReadStatus::TooLarge;
    }

    // The file may grow while we read: one byte beyond the limit tells.
    const std::size_t limit = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
    std::string data(std::min(limit, static_cast<std::size_t>(st.st_size) + 1), '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == data.size()) {
            if (data.size() == limit)
                break;
            data.resize(std::min(limit, data.size() * 2));
        }
        const ssize_t count = read(fd, data.data() + filled, data.size() - filled);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            close(fd);
            return ReadStatus::CannotOpen;
        }
        if (count == 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    close(fd);
    if (filled > maxBytes)
        return ReadStatus::TooLarge;
    data.resize(filled);
    bytes = std::move(data);
    return ReadStatus::Ok;
}

WriteStatus PosixPlatform::replaceFile(const std::string& path, const std::string& bytes)
{
    const std::string name = resolveName(path);
    std::string target = name;
    struct stat existing;
    bool exists = lstat(target.c_str(), &existing) == 0;
    if (exists && S_ISLNK(existing.st_mode)) {
        // Keep the link; replace what it points to.
        if (!followLinks(name, target))
            return WriteStatus::CannotCreate;
        exists = lstat(target.c_str(), &existing) == 0;
    }
    // Never put a file in place of a directory, FIFO, socket or device.
    if (exists && !S_ISREG(existing.st_mode))
        return WriteStatus::CannotCreate;

    return replaceOrOverwrite(target, exists ? &existing : nullptr, bytes);
}

}  // namespace qmel
