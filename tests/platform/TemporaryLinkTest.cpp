// The links a detached start makes for its program's run: removed when the
// program ends, but not while another run still uses the same link, and never
// when something else has taken the name meanwhile.

#include "platform/posix/DetachedProgram.h"
#include "support/DosRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qmel {
namespace {

using test::TempDir;

// A program that runs until its FIFO is opened for writing and closed.
class GatedRun {
public:
    GatedRun(const TempDir& dir, const std::string& name, int linkDirectory)
        : directory_(dir / name), fifo_(dir / (name + ".fifo"))
    {
        dir.makeDirectory(name);
        EXPECT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
        test::ScopedCurrentDirectory inRun(directory_);
        // As the DOS start does: the target share-locked before the link is used.
        const int lock = openat(linkDirectory, "Tetris (World).gb", O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(flock(lock, LOCK_SH | LOCK_NB), 0);
        const DetachedProgram program{
            "/bin/cat", {"cat", fifo_}, {}, {{linkDirectory, "~LINK.GB", "Tetris (World).gb", lock}}};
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
        ASSERT_EQ(symlinkat("Tetris (World).gb", roms, "~LINK.GB"), 0);
    }
    void TearDown() override { close(roms); }

    bool linked() const { return test::pathExists(dir / "roms/~LINK.GB"); }

    TempDir dir;
    int roms = -1;
};

TEST_F(TemporaryLinks, RemovedWhenTheLastRunUsingItEnds)
{
    GatedRun first(dir, "first", roms);
    GatedRun second(dir, "second", roms);
    first.end();
    EXPECT_TRUE(linked()) << "removed while the second run still uses it";
    second.end();
    EXPECT_FALSE(linked());
    EXPECT_EQ(test::listNames(dir / "roms"), std::vector<std::string>{"Tetris (World).gb"});
}

TEST_F(TemporaryLinks, LeftAloneWhenTheNameNowHoldsSomethingElse)
{
    GatedRun run(dir, "run", roms);
    ASSERT_EQ(unlinkat(roms, "~LINK.GB", 0), 0);
    ASSERT_EQ(symlinkat("Other.gb", roms, "~LINK.GB"), 0);
    run.end();
    char target[64] = {};
    EXPECT_EQ(readlinkat(roms, "~LINK.GB", target, sizeof target - 1), 8);
    EXPECT_STREQ(target, "Other.gb");
}

}  // namespace
}  // namespace qmel
