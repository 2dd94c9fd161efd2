// The links a detached start makes for its program's run: removed when the
// program ends, but not while another run still uses the same link, and never
// when something else has taken the name meanwhile.

#include "platform/posix/DetachedProgram.h"
#include "support/DosRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qmel {
namespace {

using test::TempDir;

// A program that runs until its FIFO is opened for writing and closed.
class GatedRun {
public:
    GatedRun(const TempDir& dir, const std::string& name, int linkDirectory, int lockDirectory)
        : directory_(dir / name), fifo_(dir / (name + ".fifo"))
    {
        dir.makeDirectory(name);
        EXPECT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
        test::ScopedCurrentDirectory inRun(directory_);
        // As the DOS start does: the link's lock file share-locked before the
        // link is used.
        const int lock = openat(lockDirectory, "link.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_EQ(flock(lock, LOCK_SH | LOCK_NB), 0);
        const DetachedProgram program{"/bin/cat",
                                      {"cat", fifo_},
                                      {},
                                      {{linkDirectory, "~LINK.GB", "Tetris (World).gb", lock, lockDirectory, "link.lock"}},
                                      {}};
        EXPECT_EQ(startDetachedProgram(program), 0);
        close(lock);
    }

    // Lets the program end, and waits until it and its waiter have.
    void end()
    {
        int writer = -1;
        for (int tries = 0; tries < 500 && writer < 0; ++tries) {
            writer = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_GE(writer, 0) << "the program never opened its FIFO";
        close(writer);
        EXPECT_TRUE(test::waitUntilNoneWorkingIn(directory_, 60));
    }

private:
    std::string directory_;
    std::string fifo_;
};

class TemporaryLinks : public testing::Test {
protected:
    void SetUp() override
    {
        dir.write("roms/Tetris (World).gb", "rom");
        roms = open((dir / "roms").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(roms, 0);
        dir.makeDirectory("locks");
        locks = open((dir / "locks").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(locks, 0);
        ASSERT_EQ(symlinkat("Tetris (World).gb", roms, "~LINK.GB"), 0);
    }
    void TearDown() override
    {
        close(roms);
        close(locks);
    }

    bool linked() const { return test::pathExists(dir / "roms/~LINK.GB"); }

    TempDir dir;
    int roms = -1;
    int locks = -1;
};

TEST_F(TemporaryLinks, RemovedWhenTheLastRunUsingItEnds)
{
    GatedRun first(dir, "first", roms, locks);
    GatedRun second(dir, "second", roms, locks);
    first.end();
    EXPECT_TRUE(linked()) << "removed while the second run still uses it";
    second.end();
    EXPECT_FALSE(linked());
    EXPECT_EQ(test::listNames(dir / "roms"), std::vector<std::string>{"Tetris (World).gb"});
    EXPECT_EQ(test::listNames(dir / "locks"), std::vector<std::string>{}) << "the lock file was left behind";
}

TEST_F(TemporaryLinks, LeftAloneWhenTheNameNowHoldsSomethingElse)
{
    GatedRun run(dir, "run", roms, locks);
    ASSERT_EQ(unlinkat(roms, "~LINK.GB", 0), 0);
    ASSERT_EQ(symlinkat("Other.gb", roms, "~LINK.GB"), 0);
    run.end();
    char target[64] = {};
    EXPECT_EQ(readlinkat(roms, "~LINK.GB", target, sizeof target - 1), 8);
    EXPECT_STREQ(target, "Other.gb");
}

// The waiter that removes the link once the program ends must not keep the
// launcher's standard streams: "qmel 2>&1 | cat" ends with QMel, not with
// the DOSBox it started.
TEST_F(TemporaryLinks, TheWaiterKeepsNoneOfTheLaunchersStreams)
{
    dir.makeDirectory("run");
    const std::string fifo = dir / "run.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int output[2];
    int input[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    const pid_t launcher = fork();
    ASSERT_GE(launcher, 0);
    if (launcher == 0) {
        if (dup2(input[0], 0) != 0 || dup2(output[1], 1) != 1 || dup2(output[1], 2) != 2 ||
            chdir((dir / "run").c_str()) != 0)
            _exit(2);
        const DetachedProgram program{"/bin/cat", {"cat", fifo}, {}, {{roms, "~LINK.GB", "Tetris (World).gb", -1, -1, ""}}, {}};
        _exit(startDetachedProgram(program) == 0 ? 0 : 1);
    }
    close(output[1]);
    close(input[0]);
    int status = -1;
    ASSERT_EQ(waitpid(launcher, &status, 0), launcher);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The launcher has gone: its output pipe ends, unless a process it left
    // behind still holds it. Bounded, so that a failure does not hang.
    bool ended = false;
    for (int waited = 0; !ended && waited < 20; ++waited) {
        pollfd readable{output[0], POLLIN, 0};
        if (poll(&readable, 1, 500) <= 0)
            continue;
        char byte;
        ended = read(output[0], &byte, 1) == 0;
    }
    EXPECT_TRUE(ended) << "the launcher's stdout and stderr are still held open";
    const auto oldPipeAction = signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(write(input[1], "x", 1), -1) << "the launcher's stdin is still held open";
    EXPECT_EQ(errno, EPIPE);
    signal(SIGPIPE, oldPipeAction);
    close(output[0]);
    close(input[1]);

    EXPECT_TRUE(linked()) << "the program still runs, and its link stays";
    int writer = -1;
    for (int tries = 0; tries < 500 && writer < 0; ++tries) {
        writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GE(writer, 0) << "the program never opened its FIFO";
    close(writer);
    EXPECT_TRUE(test::waitUntilNoneWorkingIn(dir / "run", 60));
    EXPECT_FALSE(linked());
}

}  // namespace
}  // namespace qmel
