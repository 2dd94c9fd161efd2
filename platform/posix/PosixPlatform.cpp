// The current directory, directory tests and searches, and volumes. Settings
// files and program starts have files of their own.

#include "platform/posix/PosixPlatform.h"

#include "platform/dos/DosNames.h"
#include "platform/posix/MountTable.h"
#include "platform/posix/SystemMounts.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <dirent.h>
#include <sched.h>
#include <fcntl.h>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace qmel {

namespace {

std::string absolute(const std::string& directory, PosixPlatform& platform)
{
    if (directory.starts_with('/'))
        return directory;
    return platform.currentDirectory() + "/" + directory;
}

// Whether the link name in directory is one a DOS start made.
bool isDosStartLinkAt(int directory, const char* name)
{
    char target[256];
    const ssize_t length = readlinkat(directory, name, target, sizeof target);
    return length > 0 && static_cast<std::size_t>(length) < sizeof target &&
           isDosStartLink(name, std::string_view(target, static_cast<std::size_t>(length)));
}

// What a look at a name's inode (after links) tells.
struct InodeKind {
    bool directory = false;
    bool regular = false;
    bool dosStartLink = false;
};

InodeKind lookAtInode(int directory, const char* name)
{
    InodeKind kind;
    struct stat st;
    if (fstatat(directory, name, &st, 0) != 0)
        return kind;
    kind.directory = S_ISDIR(st.st_mode);
    kind.regular = S_ISREG(st.st_mode);
    kind.dosStartLink = kind.regular && isDosStartLinkAt(directory, name);
    return kind;
}

// A network or FUSE file system answers many requests at once far sooner
// than the same requests one after another: a few links are looked at here,
// a folder of names without types by a small crew of threads.
std::vector<InodeKind> lookAtInodes(int directory, const std::vector<std::string>& names)
{
    constexpr std::size_t namesPerThread = 16;
    constexpr std::size_t mostThreads = 32;
    std::vector<InodeKind> kinds(names.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < names.size();)
            kinds[i] = lookAtInode(directory, names[i].c_str());
    };
    const std::size_t helpers = std::min(mostThreads, names.size() / namesPerThread);
    std::vector<std::thread> crew;
    crew.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) {
        try {
            crew.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: fewer do the same work
        }
    }
    work();
    for (std::thread& helper : crew)
        helper.join();
    return kinds;
}

}  // namespace

// --- current directory -----------------------------------------------------------

std::string PosixPlatform::currentDirectory()
{
    std::string buffer(4096, '\0');
    for (;;) {
        if (getcwd(buffer.data(), buffer.size())) {
            buffer.resize(buffer.find('\0'));
            return buffer;
        }
        if (errno != ERANGE || buffer.size() >= (std::size_t{1} << 24))
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

int PosixPlatform::changeDirectory(const std::string& path)
{
    if (chdir(path.c_str()) != 0)
        return errno;
    rememberCurrentDirectory();
    return 0;
}

int PosixPlatform::enterVolume(const std::string& volumeRoot)
{
    std::string remembered;
    {
        const std::lock_guard lock(rememberedMutex_);
        if (const auto found = lastDirectoryOnVolume_.find(volumeRoot); found != lastDirectoryOnVolume_.end())
            remembered = found->second;
    }
    // A remembered directory may have gone since; the root is the way back in.
    if ((!remembered.empty() && chdir(remembered.c_str()) == 0) || chdir(volumeRoot.c_str()) == 0) {
        rememberCurrentDirectory();
        return 0;
    }
    return errno;
}

void PosixPlatform::rememberCurrentDirectory()
{
    const std::string directory = currentDirectory();
    if (directory.empty())
        return;
    const std::string volumeRoot = volumeRootOf(directory);
    const std::lock_guard lock(rememberedMutex_);
    lastDirectoryOnVolume_[volumeRoot] = directory;
}

bool PosixPlatform::takeOwnCurrentDirectory()
{
    // Linux lets one thread leave the process's file-system context (current
    // directory, root, umask) and keep a copy of its own.
    return unshare(CLONE_FS) == 0;
}

int PosixPlatform::holdCurrentDirectory()
{
    return open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

int PosixPlatform::enterHeldDirectory(int held)
{
    // No path is looked up again: the directory the reading thread confirmed
    // is the one entered, whatever happened to its name since.
    const int error = fchdir(held) == 0 ? 0 : errno;
    close(held);
    if (error == 0)
        rememberCurrentDirectory();
    return error;
}

void PosixPlatform::releaseHeldDirectory(int held)
{
    if (held >= 0)
        close(held);
}

// --- tests and searches ----------------------------------------------------------

bool PosixPlatform::isDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PosixPlatform::fileExists(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::tm local{};
    if (!localtime_r(&st.st_mtime, &local))
        return false;
    const int year = local.tm_year + 1900;
    return year >= 1980 && year <= 2107;
}

int PosixPlatform::listDirectory(const std::string& path, DirectoryEntries& entries)
{
    entries.clear();
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return errno;
    const int fd = dirfd(dir);
    struct stat self;
    // Directory sizes grow with their entries: a cheap hint against regrowth.
    // Where a directory stores each name with a header of its own (ext4, ...)
    // its size holds all the names' bytes; room reserved and not written to
    // costs no memory, a block grown and copied touches every page twice.
    if (fstat(fd, &self) == 0 && self.st_size > 0)
        entries.reserve(static_cast<std::size_t>(std::min<off_t>(self.st_size / 32, off_t{1} << 20)),
                        static_cast<std::size_t>(std::min<off_t>(self.st_size, off_t{1} << 26)));

    // Only links and file systems without types need a look at the inode;
    // those are looked at once the whole folder is read, many at a time.
    std::vector<std::string> untyped;
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* found = readdir(dir);
        if (!found) {
            error = errno;
            break;
        }
        const std::string_view name = found->d_name;
        if (name == "." || name == "..")
            continue;
        if (found->d_type == DT_LNK || found->d_type == DT_UNKNOWN) {
            untyped.emplace_back(name);
            continue;
        }
        const bool directory = found->d_type == DT_DIR;
        const bool regular = found->d_type == DT_REG;
        if (!entries.push_back({name, directory, name.starts_with('.'), !directory && !regular, false})) {
            error = EOVERFLOW;
            break;
        }
    }
    if (error == 0) {
        const std::vector<InodeKind> kinds = lookAtInodes(fd, untyped);
        for (std::size_t i = 0; i < untyped.size() && error == 0; ++i) {
            const std::string_view name = untyped[i];
            const InodeKind kind = kinds[i];
            if (!entries.push_back({name, kind.directory, name.starts_with('.'), !kind.directory && !kind.regular,
                                    kind.dosStartLink}))
                error = EOVERFLOW;
        }
    }
    closedir(dir);
    if (error != 0)
        entries.clear();
    return error;
}

// --- volumes -------------------------------------------------------------------------

std::vector<Volume> PosixPlatform::volumes()
{
    return systemVolumes();
}

std::string PosixPlatform::volumeRootOf(const std::string& directory)
{
    const std::vector<MountEntry> shown = systemShownMounts();
    const MountEntry* mount = mountHolding(shown, absolute(directory, *this));
    return mount ? mount->mountPoint : "/";
}

CaseFlags PosixPlatform::caseFlags(const std::string& directory)
{
    const std::vector<MountEntry> mounts = readSystemMounts();
    const MountEntry* mount = mountHolding(mounts, absolute(directory, *this));
    return mount ? caseFlagsForFileSystem(mount->fileSystemType) : CaseFlags{};
}

Platform& systemPlatform()
{
    static PosixPlatform platform;
    return platform;
}

int errorCodeForUser(int osErrorCode)
{
    switch (osErrorCode) {
    case ENOENT:
        return 2;
    case ENOTDIR:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
        return 5;
    case ENOMEDIUM:
        return 21;
    default:
        return osErrorCode;
    }
}

}  // namespace qmel
