#include "platform/posix/DosboxStart.h"

#include "platform/dos/DosNames.h"
#include "platform/dos/DosboxCommand.h"
#include "platform/dos/DosboxSettings.h"
#include "platform/posix/DetachedProgram.h"
#include "platform/posix/PrivateDirectory.h"
#include "platform/posix/PrivateFolder.h"
#include "platform/posix/ProgramFile.h"
#include "platform/posix/ProgramName.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qmel {

namespace {

// A host directory DOSBox mounts: by "." for the working directory, else by
// an open descriptor, so that no host path ever reaches a DOSBox line. A
// directory others may write is never mounted: a folder of QMel's own stands
// in for it, holding copies of the files the run needs.
struct Drive {
    char letter;
    int fd;  // the host directory
    dev_t device;
    ino_t inode;
    int privateFolder = -1;  // index in StartPlan's folders, or -1

    bool isPrivate() const { return privateFolder >= 0; }
};

class StartPlan {
public:
    StartPlan() { drives_.reserve(26); }  // pointers to drives stay valid
    ~StartPlan()
    {
        for (const Drive& drive : drives_)
            close(drive.fd);
        // The waiter has its own copies of the locks and folders.
        for (const TemporaryLink& link : links_) {
            if (link.lock >= 0)
                close(link.lock);
        }
        for (const PrivateFolder& folder : folders_)
            close(folder.folder);
        if (private_.fd >= 0)
            close(private_.fd);
    }

    // Opens a directory as a drive, or finds the drive that already has it.
    // Nullptr with failure_ set when it cannot be opened.
    const Drive* driveFor(const std::string& directory)
    {
        struct stat st;
        const int fd = openDirectory(directory, st);
        if (fd < 0)
            return nullptr;
        for (const Drive& drive : drives_) {
            if (drive.device == st.st_dev && drive.inode == st.st_ino) {
                close(fd);
                return &drive;
            }
        }
        return addDrive(fd, st);
    }

    // The program's directory always gets drive D:.
    const Drive* programDrive(const std::string& directory)
    {
        struct stat st;
        const int fd = openDirectory(directory, st);
        return fd < 0 ? nullptr : addDrive(fd, st);
    }

    // An open descriptor of the directory, or -1 with failure_ set.
    int openDirectory(const std::string& directory, struct stat& st)
    {
        const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || fstat(fd, &st) != 0) {
            failure_ = "cannot open " + directory + ": " + std::strerror(errno);
            if (fd >= 0)
                close(fd);
            return -1;
        }
        return fd;
    }

    // The descriptor DOSBox mounts for a drive.
    int mounted(const Drive& drive) const
    {
        return drive.isPrivate() ? folders_[static_cast<std::size_t>(drive.privateFolder)].folder : drive.fd;
    }

    // The DOS name of name in a drive that a folder of QMel's stands in for:
    // the file, opened once, is copied there, and the user's own files that
    // go with it (its save files) beside it; what the program changes of
    // those goes back when the run ends. Empty with failure_ set when the
    // file cannot be copied, or when the program copied is another user's.
    std::string privateDosName(const Drive& drive, const std::string& name, bool program)
    {
        PrivateFolder& folder = folders_[static_cast<std::size_t>(drive.privateFolder)];
        const int file = openat(drive.fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        struct stat st;
        if (file < 0 || fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) {
            failure_ = "cannot open " + name + ": " + std::strerror(file < 0 ? errno : EINVAL);
            if (file >= 0)
                close(file);
            return {};
        }
        if (program && !isTrustedOwner(st.st_uid)) {
            failure_ = name + " is not run: " + name + " belongs to " + ownerName(st.st_uid);
            close(file);
            return {};
        }
        const std::string dosName = qmel::privateDosName(name);
        const std::string copied = copyInto(folder, file, dosName, false);
        close(file);
        if (!copied.empty()) {
            failure_ = "cannot copy " + name + " into " + private_.path + ": " + copied;
            return {};
        }
        for (const std::string& entry : listing(drive.fd)) {
            if (!isCompanionOf(entry, dosName))
                continue;
            // Only the user's own files, never through a link.
            const int companion = openat(drive.fd, entry.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
            struct stat seen;
            if (companion >= 0 && fstat(companion, &seen) == 0 && S_ISREG(seen.st_mode) && seen.st_uid == geteuid())
                copyInto(folder, companion, entry, true);  // fails only for a name copied already
            if (companion >= 0)
                close(companion);
        }
        return dosName;
    }

    // The DOS name under which name, in drive's directory, can be opened.
    // Empty with failure_ set when there is none. One pass over the
    // directory, whatever its size.
    std::string dosName(const Drive& drive, const std::string& name, bool program = false)
    {
        if (drive.isPrivate())
            return privateDosName(drive, name, program);
        const std::vector<std::string> names = listing(drive.fd);
        std::size_t index = 0;
        while (index < names.size() && names[index] != name)
            ++index;
        if (index == names.size()) {
            failure_ = "no DOS name can reach " + name;
            return {};
        }
        if (keepsOwnName(names, index))
            return dosUpperCase(name);

        // The ROM must open for the user; DOSBox opens it as the user too.
        const int rom = openat(drive.fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (rom < 0) {
            failure_ = "cannot open " + name + ": " + std::strerror(errno);
            return {};
        }
        close(rom);
        const std::string linkName = hashedShortName(name);
        // The lock comes before the link is looked at: a run that ends removes
        // its link only when it gets the lock alone, so a link taken over here
        // cannot go before DOSBox opens it.
        std::string lockName;
        const int lock = runLock(drive, linkName, lockName);
        // DOSBox matches names ignoring case: another entry of the link's
        // name in other letter case could be opened instead.
        if (!othersShareIgnoringCase(names, linkName) &&
            (symlinkat(name.c_str(), drive.fd, linkName.c_str()) == 0 || isOwnLinkTo(drive.fd, linkName, name))) {
            // A link of ours left by an earlier run, or still used by a run
            // going on, is taken over, and removed by the last run to end.
            links_.push_back({drive.fd, linkName, name, lock, private_.fd, lockName});
            return linkName;
        }
        if (lock >= 0)
            close(lock);
        // A folder we may not write to: DOSBox's own alias, when a DOS
        // program can open it, it is no device and no other entry has it.
        const std::string alias = reachableAlias(names, index);
        if (!alias.empty())
            return alias;
        failure_ = "no DOS name can reach " + name;
        return {};
    }

    // The copy of the program in a folder of QMel's is what runs: it must be
    // a DOS program too, whatever the name held when it was looked at.
    bool isDosProgram(const Drive& drive, const std::string& dosName)
    {
        const int fd = openat(mounted(drive), dosName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        const bool dos = fd >= 0 && inspectProgramFile(fd).kind == ProgramKind::Dos;
        if (fd >= 0)
            close(fd);
        if (!dos)
            failure_ = "the program changed while it was started";
        return dos;
    }

    // A start that does not happen: its links go, but not one that another
    // run going on still uses, and its folders with their copies.
    void abandon()
    {
        for (const TemporaryLink& link : links_)
            removeTemporaryLink(link.directory, link.name.c_str(), link.target.c_str(), link.lock,
                                link.lockDirectory, link.lockName.c_str());
        for (const PrivateFolder& folder : folders_) {
            std::vector<CopiedFile> kept = folder.copied;
            for (CopiedFile& file : kept)
                file.returnChanges = false;
            returnPrivateFolder(folder.parent, folder.name.c_str(), folder.folder, folder.original, kept.data(),
                                kept.size());
        }
    }

    std::string& failure() { return failure_; }
    const std::vector<Drive>& drives() const { return drives_; }
    const std::vector<TemporaryLink>& links() const { return links_; }
    const std::vector<PrivateFolder>& folders() const { return folders_; }

    const Drive* workingDrive() { return driveFor("."); }

private:
    const Drive* addDrive(int fd, const struct stat& st)
    {
        const char letter = drives_.empty() ? 'C' : static_cast<char>('C' + drives_.size());
        if (letter > 'Z') {
            close(fd);
            failure_ = "too many DOS drives";
            return nullptr;
        }
        int privateFolder = -1;
        if (othersMayWrite(st)) {
            if (!privateOpened_) {
                private_ = openPrivateDirectory();
                privateOpened_ = true;
            }
            // No folder of QMel's own: no start is safe there.
            std::string why = private_.failure;
            PrivateFolder folder =
                private_.fd < 0 ? PrivateFolder{} : makePrivateFolder(private_.fd, private_.path, fd, why);
            if (folder.folder < 0) {
                close(fd);
                failure_ = "others may write to a folder of this start, and " + why;
                return nullptr;
            }
            privateFolder = static_cast<int>(folders_.size());
            folders_.push_back(std::move(folder));
        }
        drives_.push_back({letter, fd, st.st_dev, st.st_ino, privateFolder});
        return &drives_.back();
    }

    // The raw listing order, "." and ".." included: DOSBox numbers its
    // aliases in that order.
    static std::vector<std::string> listing(int directory)
    {
        std::vector<std::string> names;
        const int fd = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
        if (!dir) {
            if (fd >= 0)
                close(fd);
            return names;
        }
        while (const dirent* entry = readdir(dir))
            names.emplace_back(entry->d_name);
        closedir(dir);
        return names;
    }

    // QMel's own lock for a link's name in a drive's directory, taken
    // shared; -1 without a private directory or locks there. Its file is
    // made anew when a run that ended removed it meanwhile.
    int runLock(const Drive& drive, const std::string& linkName, std::string& lockName)
    {
        if (!privateOpened_) {
            private_ = openPrivateDirectory();
            privateOpened_ = true;
        }
        if (private_.fd < 0)
            return -1;
        lockName = "link-" + std::to_string(drive.device) + "-" + std::to_string(drive.inode) + "-" + linkName;
        for (;;) {
            const int fd = openat(private_.fd, lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0)
                return -1;
            struct stat held;
            struct stat named;
            if (flock(fd, LOCK_SH) != 0) {
                close(fd);
                return -1;
            }
            if (fstat(fd, &held) == 0 && fstatat(private_.fd, lockName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino)
                return fd;
            close(fd);
        }
    }

    // A symbolic link of this user's to target; another user's link could be
    // pointed elsewhere once DOSBox has started.
    static bool isOwnLinkTo(int directory, const std::string& name, const std::string& target)
    {
        struct stat st;
        if (fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode) ||
            st.st_uid != geteuid())
            return false;
        std::string seen(target.size() + 1, '\0');
        const ssize_t length = readlinkat(directory, name.c_str(), seen.data(), seen.size());
        return length >= 0 && static_cast<std::size_t>(length) == target.size() &&
               seen.compare(0, target.size(), target) == 0;
    }

    std::vector<Drive> drives_;
    std::vector<TemporaryLink> links_;
    std::vector<PrivateFolder> folders_;
    PrivateDirectory private_;
    bool privateOpened_ = false;
    std::string failure_;
};

struct SplitPath {
    std::string directory;
    std::string name;
};

SplitPath split(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool isRegularFile(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The user's own DOSBox settings, as DOSBox finds them for -userconf; empty
// when there are none or they cannot be read.
std::string userDosboxSettings()
{
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return {};
    const std::string path =
        std::string(home) + "/" + DosboxUserSettingsFolder + "/" + DosboxUserSettingsName;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        text.resize(std::min(static_cast<std::size_t>(st.st_size), DosboxUserSettingsMaxBytes));
        std::size_t filled = 0;
        while (filled < text.size()) {
            const ssize_t got = read(fd, text.data() + filled, text.size() - filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            filled += static_cast<std::size_t>(got);
        }
        text.resize(filled);
    }
    close(fd);
    return text;
}

// QMel's settings file for one DOSBox run: a file in memory only, which
// DOSBox reads through the descriptor it inherits. Nothing on disk that
// another user could plant or change. -1 with errno set when it cannot be
// made.
int dosboxSettingsFile()
{
    const std::string text = dosboxSettings(userDosboxSettings());
    const int fd = memfd_create("qmel-dosbox.conf", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            const int error = count < 0 ? errno : EIO;
            close(fd);
            errno = error;
            return -1;
        }
        written += static_cast<std::size_t>(count);
    }
    return fd;
}

}  // namespace

std::string startDosProgram(const std::string& program, const std::vector<std::string>& arguments,
                            std::optional<std::size_t> fileArgument, const std::string& dosbox)
{
    StartPlan plan;
    if (!plan.workingDrive())
        return plan.failure();
    const SplitPath programPath = split(program);
    const Drive* programDrive = plan.programDrive(programPath.directory);
    if (!programDrive)
        return plan.failure();

    DosProgramRun run;
    const std::string programName = plan.dosName(*programDrive, programPath.name, true);
    if (programName.empty()) {
        plan.abandon();
        return plan.failure();
    }
    if (programDrive->isPrivate() && !plan.isDosProgram(*programDrive, programName)) {
        plan.abandon();
        return plan.failure();
    }
    run.program = std::string(1, programDrive->letter) + ":\\" + programName;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Options pass as they are, even where a file bears their name.
        if (i != fileArgument || !isRegularFile(argument)) {
            run.arguments.push_back({argument, false});
            continue;
        }
        const SplitPath file = split(argument);
        const Drive* drive = plan.driveFor(file.directory);
        const std::string name = drive ? plan.dosName(*drive, file.name) : std::string();
        if (name.empty()) {
            plan.abandon();
            return plan.failure();
        }
        run.arguments.push_back({drive->letter == 'C' ? name : std::string(1, drive->letter) + ":\\" + name, true});
    }

    DetachedProgram detached;
    detached.executable = dosbox;
    detached.arguments = {"dosbox"};
    for (const Drive& drive : plan.drives()) {
        if (drive.letter == 'C' && !drive.isPrivate()) {
            run.mounts.push_back({'C', "."});
            continue;
        }
        run.mounts.push_back({drive.letter, "/proc/self/fd/" + std::to_string(3 + detached.descriptors.size())});
        detached.descriptors.push_back(plan.mounted(drive));
    }
    const int settings = dosboxSettingsFile();
    if (settings < 0) {
        const int error = errno;
        plan.abandon();
        return std::string("DOSBox's settings cannot be made: ") + std::strerror(error);
    }
    run.settingsFile = "/proc/self/fd/" + std::to_string(3 + detached.descriptors.size());
    detached.descriptors.push_back(settings);
    const DosboxArguments said = dosboxArguments(run);
    if (!said.refusal.empty()) {
        close(settings);
        plan.abandon();
        return said.refusal;
    }
    detached.arguments.insert(detached.arguments.end(), said.arguments.begin(), said.arguments.end());
    detached.links = plan.links();
    detached.folders = plan.folders();
    const int error = startDetachedProgram(detached);
    close(settings);
    if (error) {
        plan.abandon();
        return std::string("DOSBox cannot be started: ") + std::strerror(error);
    }
    return {};
}

}  // namespace qmel
