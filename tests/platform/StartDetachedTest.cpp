#include "platform/posix/PosixPlatform.h"
#include "support/Recorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>

namespace qmel {
namespace {

using test::RecordedStart;
using test::ScopedCurrentDirectory;
using test::TempDir;

class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            previous_ = old;
            hadValue_ = true;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (hadValue_)
            setenv(name_, previous_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string previous_;
    bool hadValue_ = false;
};

bool leftNoChild()
{
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

class StartDetached : public ::testing::Test {
protected:
    TempDir dir;
    std::string records = dir / "records";
    ScopedEnvironment recorderDirectory{"QMEL_RECORDER_DIR", records};

    void SetUp() override { dir.makeDirectory("records"); }
};

TEST_F(StartDetached, PassesEveryArgumentUnchangedInTheCurrentDirectory)
{
    dir.makeDirectory("emu dir");
    dir.makeDirectory("roms \"x\"");
    const std::string program = dir / "emu dir/dboy.exe";
    test::installRecorder(program);
    const std::vector<std::string> arguments = {
        "-verbose", "0", "my game.gb", "say \"hi\".gb", "it's.gb", "$(touch pwned).gb", "a;touch pwned",
        "line\nbreak.gb", "-dash.gb", "caf\xE9.gb", "back\\slash", "", "*.gb", "`id`"};

    ScopedCurrentDirectory inRoms(dir / "roms \"x\"");
    PosixPlatform platform;
    platform.startDetached({program, arguments, {}, false});

    const std::vector<RecordedStart> started = test::waitForRecords(records, 1);
    ASSERT_EQ(started.size(), 1u);
    std::vector<std::string> expected = {program};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(started[0].arguments, expected);
    EXPECT_EQ(started[0].workingDirectory, dir / "roms \"x\"");
    EXPECT_TRUE(leftNoChild()) << "the start left a child to reap";
    EXPECT_EQ(test::listNames(dir / "roms \"x\""), std::vector<std::string>{}) << "a shell ran";
}

TEST_F(StartDetached, ReturnsWhileTheProgramStillRuns)
{
    // cat blocks on the FIFO until we open it for writing; a start that
    // waited for the program would never come back.
    const std::string fifo = dir / "gate";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    PosixPlatform platform;
    platform.startDetached({"cat", {fifo}, {}, true});
    EXPECT_TRUE(leftNoChild());

    int writer = -1;
    for (int tries = 0; tries < 500 && writer < 0; ++tries) {
        writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GE(writer, 0) << "the program never opened the FIFO";
    close(writer);  // end of file: cat ends
}

TEST_F(StartDetached, LooksTheProgramUpOnThePathWhenAsked)
{
    // A file of that name that may not be run is passed over.
    dir.write("noexec/qmel-recorder", "#!/bin/sh\n");
    ASSERT_EQ(chmod((dir / "noexec/qmel-recorder").c_str(), 0644), 0);
    dir.makeDirectory("bin");
    test::installRecorder(dir / "bin/qmel-recorder");
    ScopedEnvironment path("PATH", dir / "missing:" + dir / "noexec:" + dir / "bin");
    PosixPlatform platform;
    platform.startDetached({"qmel-recorder", {"mailto:someone@example.org"}, {}, true});

    const std::vector<RecordedStart> started = test::waitForRecords(records, 1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].arguments, (std::vector<std::string>{"qmel-recorder", "mailto:someone@example.org"}));
    EXPECT_TRUE(leftNoChild());
}

TEST_F(StartDetached, AFailedStartSaysWhyAndLeavesNoChild)
{
    ScopedEnvironment path("PATH", dir / "empty");
    dir.write("bad interpreter", "#!/nonexistent/sh\n");
    ASSERT_EQ(chmod((dir / "bad interpreter").c_str(), 0755), 0);
    struct Case {
        ProgramStart start;
        std::string reason;
    };
    const Case cases[] = {
        {{dir / "no such program", {"x"}, {}, false}, "no such program not found in " + dir.path()},
        {{"no-such-program", {"x"}, {}, true}, "no-such-program is not installed"},
        {{dir / "records", {"x"}, {}, false}, "records cannot be read: Is a directory"},
        {{dir / "bad interpreter", {"x"}, {}, false}, "bad interpreter cannot be started: No such file or directory"},
    };
    PosixPlatform platform;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.program);
        EXPECT_EQ(platform.startDetached(c.start), c.reason);
    }
    EXPECT_TRUE(leftNoChild());

    // A start after them still works, and is the only one recorded.
    test::installRecorder(dir / "dboy.exe");
    EXPECT_EQ(platform.startDetached({dir / "dboy.exe", {"after"}, {}, false}), "");
    const std::vector<RecordedStart> started = test::waitForRecords(records, 1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].arguments, (std::vector<std::string>{dir / "dboy.exe", "after"}));
}

// PATH=":/usr/bin" or "." means the current directory, and the current
// directory is the ROM folder being browsed: a "dosbox", "wine" or "xdg-open"
// planted there must never run. Only absolute entries are searched.
TEST_F(StartDetached, NothingInTheRomFolderRunsThroughAnEmptyOrRelativePathEntry)
{
    dir.makeDirectory("roms");
    dir.makeDirectory("bin");  // on PATH, absolute, and empty
    for (const char* name : {"dosbox", "wine", "xdg-open"}) {
        dir.write(std::string("roms/") + name, "#!/bin/sh\n: >\"" + dir / "ran-" + name + "\"\n");
        ASSERT_EQ(chmod((dir / "roms/" + name).c_str(), 0755), 0);
    }
    // A DOS and a Windows dboy.exe: MZ, and MZ with a PE header at 0x40.
    std::string dos = "MZ" + std::string(62, '\0');
    std::string windows = dos + std::string("PE\0\0", 4) + std::string(60, '\0');
    windows[0x3C] = 0x40;
    dir.write("dos/dboy.exe", dos);
    dir.write("windows/dboy.exe", windows);
    struct Start {
        const char* lookedUp;
        std::function<std::string(PosixPlatform&)> start;
        std::string notFound;
    };
    const Start starts[] = {
        {"dosbox",
         [&](PosixPlatform& p) {
             return p.startDetached({dir / "dos/dboy.exe", {"-verbose", "0", "X.GB"}, {}, false});
         },
         "DOSBox is not installed: sudo apt install dosbox"},
        {"wine",
         [&](PosixPlatform& p) {
             return p.startDetached({dir / "windows/dboy.exe", {"-verbose", "0", "X.GB"}, {}, false});
         },
         "Wine is not installed: sudo apt install wine"},
        {"xdg-open", [](PosixPlatform& p) { return p.openAddress("mailto:someone@example.org"); },
         "xdg-open is not installed"},
    };
    const std::string bin = dir / "bin";
    const std::string paths[] = {":" + bin,   bin + ":",        bin + "::" + bin, ".:" + bin,
                                 "./:" + bin, "../roms:" + bin, "roms"};
    ScopedCurrentDirectory inRoms(dir / "roms");
    PosixPlatform platform;
    for (const std::string& path : paths) {
        ScopedEnvironment searched("PATH", path);
        for (const Start& s : starts) {
            SCOPED_TRACE(path + " " + s.lookedUp);
            EXPECT_EQ(s.start(platform), s.notFound);
        }
    }
    // The same folder named absolutely is searched: the planted programs do run.
    ScopedEnvironment searched("PATH", dir / "roms");
    for (const Start& s : starts) {
        SCOPED_TRACE(s.lookedUp);
        EXPECT_EQ(s.start(platform), "");
        const std::string mark = dir / "ran-" + s.lookedUp;
        for (int tries = 0; tries < 500 && !test::pathExists(mark); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(test::pathExists(mark));
    }
}

TEST_F(StartDetached, TheProgramGetsNoneOfTheLaunchersFiles)
{
    // An open file of the launcher's, not close-on-exec: the program must not
    // hold it (it would keep, say, the window system connection alive).
    const int kept = open((dir / "records").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(kept, 0);
    PosixPlatform platform;
    // ls of the program's own descriptors, written where the test can read it.
    dir.write("fds.sh", "#!/bin/sh\nls /proc/self/fd > \"$1\"\n");
    ASSERT_EQ(chmod((dir / "fds.sh").c_str(), 0755), 0);
    EXPECT_EQ(platform.startDetached({dir / "fds.sh", {dir / "fds.txt"}, {}, false}), "");
    close(kept);
    std::string listed;
    for (int tries = 0; tries < 500 && listed.find('\n') == std::string::npos; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (test::pathExists(dir / "fds.txt"))
            listed = test::readBytes(dir / "fds.txt");
    }
    // stdin, stdout, stderr, and the one ls opens to list them.
    EXPECT_EQ(listed, "0\n1\n2\n3\n");
}

}  // namespace
}  // namespace qmel
