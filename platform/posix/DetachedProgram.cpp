#include "platform/posix/DetachedProgram.h"

#include "platform/posix/SearchPath.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qmel {

namespace {

// Everything below runs in forked children of a threaded program: only
// async-signal-safe calls, no allocation.

void report(int pipe, int error)
{
    while (write(pipe, &error, sizeof error) < 0 && errno == EINTR) {
    }
}

// Puts descriptors[i] at lowest + i, whatever numbers they have now.
// Returns 0 or an errno.
int place(const int* descriptors, std::size_t count, int lowest, int* scratch)
{
    const int above = lowest + static_cast<int>(count);
    for (std::size_t i = 0; i < count; ++i) {
        scratch[i] = fcntl(descriptors[i], F_DUPFD_CLOEXEC, above);
        if (scratch[i] < 0)
            return errno;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (dup2(scratch[i], lowest + static_cast<int>(i)) < 0)
            return errno;
    }
    return 0;
}

struct ChildPlan {
    const char* executable;
    bool fromDescriptor;  // the file executed is the first descriptor, placed at 3
    bool keepDescriptor;  // ... and stays open in the program
    char* const* argv;
    char* const* environment;
    const int* descriptors;
    std::size_t descriptorCount;
    int* scratch;  // room for every descriptor and link
    int devNull;
    int errorPipe;
};

[[noreturn]] void execute(const ChildPlan& plan)
{
    // The pipe goes above every descriptor to be placed, before any is.
    const int above = 3 + static_cast<int>(plan.descriptorCount);
    const int errorPipe = fcntl(plan.errorPipe, F_DUPFD_CLOEXEC, above);
    if (errorPipe < 0)
        _exit(127);
    int error = 0;
    for (int stdio = 0; stdio < 3 && error == 0; ++stdio) {
        if (dup2(plan.devNull, stdio) < 0)
            error = errno;
    }
    if (error == 0)
        error = place(plan.descriptors, plan.descriptorCount, 3, plan.scratch);
    if (error == 0) {
        close_range(static_cast<unsigned>(above), ~0U, CLOSE_RANGE_CLOEXEC);
        if (!plan.fromDescriptor) {
            execve(plan.executable, plan.argv, plan.environment);
        } else {
            if (!plan.keepDescriptor)
                fcntl(3, F_SETFD, FD_CLOEXEC);
            execveat(3, "", plan.argv, plan.environment, AT_EMPTY_PATH);
        }
        error = errno;
    }
    report(errorPipe, error);
    _exit(127);
}

}  // namespace

void removeTemporaryLink(int directory, const char* name, const char* target, int lock, int lockDirectory,
                         const char* lockName)
{
    if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) != 0)
        return;  // another run still uses it

    char seen[4096];
    const ssize_t length = readlinkat(directory, name, seen, sizeof seen);
    if (length >= 0) {
        bool same = true;
        std::size_t j = 0;
        for (; j < static_cast<std::size_t>(length) && target[j] != '\0'; ++j)
            same = same && seen[j] == target[j];
        if (same && j == static_cast<std::size_t>(length) && target[j] == '\0')
            unlinkat(directory, name, 0);
    }
    // The lock file goes after the link: a run that opened it meanwhile
    // finds it gone once it gets its lock, and makes a new one.
    struct stat held;
    struct stat named;
    if (lock >= 0 && fstat(lock, &held) == 0 && fstatat(lockDirectory, lockName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        unlinkat(lockDirectory, lockName, 0);
}

int startDetachedProgram(const DetachedProgram& program)
{
    // Everything that allocates happens before the fork.
    std::vector<char*> argv;
    argv.reserve(program.arguments.size() + 1);
    for (const std::string& argument : program.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The launcher's environment, but a PATH that never names the current
    // directory: a script such as xdg-open looks its helpers up there.
    const std::string path = "PATH=" + startedProgramPath();
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable) {
        if (std::string_view(*variable).substr(0, 5) != "PATH=")
            environment.push_back(*variable);
    }
    environment.push_back(const_cast<char*>(path.c_str()));
    environment.push_back(nullptr);
    // What the waiter keeps, placed at 3, 4, ...: each link's directory, lock
    // and lock directory, named by the numbers they will have there.
    std::vector<int> kept;
    struct WaiterLink {
        int directory;
        int lock;
        int lockDirectory;
        const char* name;
        const char* target;
        const char* lockName;
    };
    std::vector<WaiterLink> waiterLinks;
    for (const TemporaryLink& link : program.links) {
        WaiterLink waiterLink{-1, -1, -1, link.name.c_str(), link.target.c_str(), link.lockName.c_str()};
        for (auto [fd, slot] : {std::pair{link.directory, &waiterLink.directory}, std::pair{link.lock, &waiterLink.lock},
                                std::pair{link.lock < 0 ? -1 : link.lockDirectory, &waiterLink.lockDirectory}}) {
            *slot = fd < 0 ? -1 : 3 + static_cast<int>(kept.size());
            if (fd >= 0)
                kept.push_back(fd);
        }
        waiterLinks.push_back(waiterLink);
    }
    struct WaiterFolder {
        int parent;
        int folder;
        int original;
        const PrivateFolder* plan;
    };
    std::vector<WaiterFolder> waiterFolders;
    for (const PrivateFolder& folder : program.folders) {
        const int first = 3 + static_cast<int>(kept.size());
        kept.insert(kept.end(), {folder.parent, folder.folder, folder.original});
        waiterFolders.push_back({first, first + 1, first + 2, &folder});
    }
    std::vector<int> descriptors = program.descriptors;
    if (program.program >= 0)
        descriptors.insert(descriptors.begin(), program.program);
    std::vector<int> scratch(descriptors.size() + kept.size() + 1);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);

    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0)
        return errno;
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0) {
        const int error = errno;
        close(errorPipe[0]);
        close(errorPipe[1]);
        return error;
    }
    const ChildPlan plan{program.executable.c_str(),
                         program.program >= 0,
                         program.programIsScript,
                         argv.data(),
                         environment.data(),
                         descriptors.data(),
                         descriptors.size(),
                         scratch.data(),
                         devNull,
                         errorPipe[1]};

    const pid_t child = fork();
    if (child == 0) {
        close(errorPipe[0]);
        // Ignored signals and the mask survive exec; the program gets neither.
        sigprocmask(SIG_SETMASK, &noSignals, nullptr);
        for (int signal = 1; signal < NSIG; ++signal)
            sigaction(signal, &defaultAction, nullptr);
        setsid();
        // The middle child exits at once, so the program is nobody's child
        // here and leaves no zombie behind.
        const pid_t grandchild = fork();
        if (grandchild < 0)
            report(errorPipe[1], errno);
        if (grandchild == 0) {
            if (waiterLinks.empty() && waiterFolders.empty())
                execute(plan);
            const pid_t started = fork();
            if (started == 0)
                execute(plan);
            if (started < 0)
                report(errorPipe[1], errno);
            // The waiter keeps only its links' and folders' descriptors: no
            // window system connection or other file of the launcher
            // outlives it, and its standard streams are /dev/null, so that
            // a pipe the launcher wrote into ends with the launcher.
            const int null = fcntl(devNull, F_DUPFD_CLOEXEC, 3 + static_cast<int>(kept.size()));
            if (null >= 0 && place(kept.data(), kept.size(), 3, scratch.data()) == 0 && dup2(null, 0) == 0 &&
                dup2(null, 1) == 1 && dup2(null, 2) == 2) {
                close_range(3 + static_cast<unsigned>(kept.size()), ~0U, 0);
                if (started > 0) {
                    while (waitpid(started, nullptr, 0) < 0 && errno == EINTR) {
                    }
                }
                for (const WaiterLink& link : waiterLinks)
                    removeTemporaryLink(link.directory, link.name, link.target, link.lock, link.lockDirectory,
                                        link.lockName);
                for (const WaiterFolder& folder : waiterFolders)
                    returnPrivateFolder(folder.parent, folder.plan->name.c_str(), folder.folder, folder.original,
                                        folder.plan->copied.data(), folder.plan->copied.size());
            }
            _exit(0);
        }
        _exit(0);
    }
    const int forkError = child < 0 ? errno : 0;
    close(errorPipe[1]);
    close(devNull);
    if (child > 0) {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    // End of file once every copy of the write end is closed: by the exec
    // that started the program, or by a child that failed.
    int error = forkError;
    int reported = 0;
    ssize_t got;
    while ((got = read(errorPipe[0], &reported, sizeof reported)) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof reported) && error == 0)
        error = reported;
    close(errorPipe[0]);
    return error;
}

}  // namespace qmel
