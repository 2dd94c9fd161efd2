#include "platform/posix/DetachedProgram.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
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
    char* const* argv;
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
        execv(plan.executable, plan.argv);
        error = errno;
    }
    report(errorPipe, error);
    _exit(127);
}

// locks[i]: the link's target, share-locked by every run that uses the link;
// the last run to end removes it. -1 when the target could not be opened.
void removeLinks(const int* directories, const int* locks, const char* const* names, const char* const* targets,
                 std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (locks[i] >= 0 && flock(locks[i], LOCK_EX | LOCK_NB) != 0)
            continue;  // another run still uses it

        char seen[4096];
        const ssize_t length = readlinkat(directories[i], names[i], seen, sizeof seen);
        if (length < 0)
            continue;
        bool same = true;
        std::size_t j = 0;
        for (; j < static_cast<std::size_t>(length) && targets[i][j] != '\0'; ++j)
            same = same && seen[j] == targets[i][j];
        if (same && j == static_cast<std::size_t>(length) && targets[i][j] == '\0')
            unlinkat(directories[i], names[i], 0);
    }
}

}  // namespace

int startDetachedProgram(const DetachedProgram& program)
{
    // Everything that allocates happens before the fork.
    std::vector<char*> argv;
    argv.reserve(program.arguments.size() + 1);
    for (const std::string& argument : program.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<const char*> linkNames;
    std::vector<const char*> linkTargets;
    // The waiter keeps the link directories first, then the locks.
    std::vector<int> kept;
    for (const TemporaryLink& link : program.links) {
        kept.push_back(link.directory);
        linkNames.push_back(link.name.c_str());
        linkTargets.push_back(link.target.c_str());
    }
    // Taken by the caller before it made or took over the links.
    std::vector<int> locks;
    for (const TemporaryLink& link : program.links)
        locks.push_back(link.lock);
    // Only the opened locks are handed to the waiter.
    for (const int lock : locks) {
        if (lock >= 0)
            kept.push_back(lock);
    }
    std::vector<int> keptLocks(locks.size(), -1);
    std::vector<int> scratch(program.descriptors.size() + kept.size() + 1);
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
    const ChildPlan plan{program.executable.c_str(), argv.data(), program.descriptors.data(),
                         program.descriptors.size(), scratch.data(), devNull, errorPipe[1]};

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
            if (linkNames.empty())
                execute(plan);
            const pid_t started = fork();
            if (started == 0)
                execute(plan);
            if (started < 0)
                report(errorPipe[1], errno);
            // The waiter keeps only its links' directories and locks: no
            // window system connection or other file of the launcher
            // outlives it, and its standard streams are /dev/null, so that
            // a pipe the launcher wrote into ends with the launcher.
            const std::size_t count = linkNames.size();
            const int null = fcntl(devNull, F_DUPFD_CLOEXEC, 3 + static_cast<int>(kept.size()));
            if (null >= 0 && place(kept.data(), kept.size(), 3, scratch.data()) == 0 && dup2(null, 0) == 0 &&
                dup2(null, 1) == 1 && dup2(null, 2) == 2) {
                close_range(3 + static_cast<unsigned>(kept.size()), ~0U, 0);
                int next = 3 + static_cast<int>(count);
                for (std::size_t i = 0; i < count; ++i) {
                    scratch[i] = 3 + static_cast<int>(i);
                    keptLocks[i] = locks[i] >= 0 ? next++ : -1;
                }
                if (started > 0) {
                    while (waitpid(started, nullptr, 0) < 0 && errno == EINTR) {
                    }
                }
                removeLinks(scratch.data(), keptLocks.data(), linkNames.data(), linkTargets.data(), count);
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
