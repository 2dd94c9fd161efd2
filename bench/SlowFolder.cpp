/*
 * Times two readers of a freshly mounted slowfs folder, each run with a new mount so that nothing
 * is cached. SlowMount checks for the slowfs binary, root and /dev/fuse, starts the server through
 * spawn and polls /proc/self/mountinfo until the mount shows; its destructor unmounts, stops and
 * reaps the server and removes the mount point. eachFreshMount times only the call on the mounted
 * path, and any exception turns the run into a skipped one.
 */
#include "bench/SlowFolder.h"

#include "bench/ShownBrowser.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

extern char** environ;

namespace qmel::bench {

namespace {

constexpr const char* games = "10000";
constexpr const char* delayMs = "2";

// Starts arguments[0] by its path, with no PATH search, in this process's environment and with its
// standard output opened, created or truncated, on outputTo; the argument strings must stay alive
// until the call returns. Throws when the program cannot be started.
pid_t spawn(const std::vector<std::string>& arguments, const char* outputTo)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputTo, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + arguments[0]);
    return pid;
}

int waitFor(pid_t pid)
{
    int status = 0;
    // Retries until waitpid reports the child, so an interrupted wait does not lose its status.
    while (waitpid(pid, &status, 0) < 0) {
    }
    return status;
}

bool mounted(const std::string& mountPoint)
{
    std::ifstream table("/proc/self/mountinfo");
    const std::string wanted = " " + mountPoint + " ";
    for (std::string line; std::getline(table, line);) {
        // A line counts only when it names the mount point between spaces and its file-system type
        // is fuse.slowfs.
        if (line.find(wanted) != std::string::npos && line.find(" - fuse.slowfs ") != std::string::npos)
            return true;
    }
    return false;
}

// The folder, served by slowfs for as long as it lives.
class SlowMount {
public:
    SlowMount() : mountPoint_(makeMountPoint())
    {
        if (std::string(QMEL_BENCH_SLOWFS).empty())
            throw std::runtime_error("slowfs is built with the tests");
        if (geteuid() != 0)
            throw std::runtime_error("slowfs mounts as root only");
        struct stat device;
        if (stat("/dev/fuse", &device) != 0 || !S_ISCHR(device.st_mode))
            throw std::runtime_error("no /dev/fuse");
        server_ = spawn({QMEL_BENCH_SLOWFS, mountPoint_, games, delayMs}, "/dev/null");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!mounted(mountPoint_)) {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("slowfs did not mount");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~SlowMount()
    {
        // The mount is detached before the server is stopped and reaped, and the point is removed
        // last, once nothing is mounted on it.
        umount2(mountPoint_.c_str(), MNT_DETACH);
        kill(server_, SIGTERM);
        waitFor(server_);
        rmdir(mountPoint_.c_str());
    }
    SlowMount(const SlowMount&) = delete;
    SlowMount& operator=(const SlowMount&) = delete;

    const std::string& path() const { return mountPoint_; }

private:
    static std::string makeMountPoint()
    {
        std::string pattern = "/tmp/qmel-bench-slowfs.XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a mount point");
        return pattern;
    }

    std::string mountPoint_;
    pid_t server_ = -1;
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename Run>
void eachFreshMount(benchmark::State& state, Run run)
{
    try {
        for (auto _ : state) {
            // The mount is made before the clock starts and torn down at the end of the iteration,
            // after the time is recorded, so neither is counted.
            SlowMount mount;
            const auto start = std::chrono::steady_clock::now();
            run(mount.path());
            state.SetIterationTime(secondsSince(start));
        }
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
    }
}

}  // namespace

void slowFolder10k(benchmark::State& state)
{
    // Made once, outside the timed runs, so each run times only entering the mounted folder and
    // laying out both views.
    ShownBrowser browser;
    eachFreshMount(state, [&](const std::string& folder) {
        browser.enter(folder);
        // 10,000 games and the two other ROM names.
        if (browser.rules().fileList().rows().size() != 10002)
            throw std::runtime_error("the file list does not show the folder");
        // Back out, so that the mount can go.
        browser.enter("/");
    });
}

void slowFolder10kLsLong(benchmark::State& state)
{
    eachFreshMount(state, [](const std::string& folder) {
        const int status = waitFor(spawn({"/bin/ls", "-l", folder}, "/dev/null"));
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("ls -l failed");
    });
}

}  // namespace qmel::bench
