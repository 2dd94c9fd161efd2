#include "platform/posix/PosixPlatform.h"
#include "support/ProgramPlantings.h"
#include "support/Recorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <cstdio>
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

// A DOS and a Windows dboy.exe: MZ, and MZ with a PE header at 0x40.
void writeDosAndWindowsPrograms(const TempDir& dir)
{
    std::string dos = "MZ" + std::string(62, '\0');
    std::string windows = dos + std::string("PE\0\0", 4) + std::string(60, '\0');
    windows[0x3C] = 0x40;
    dir.write("dos/dboy.exe", dos);
    dir.write("windows/dboy.exe", windows);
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
    writeDosAndWindowsPrograms(dir);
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

// A program found on an absolute entry may itself look programs up on PATH,
// as xdg-open, a shell script, runs x-www-browser, gio or which. With the
// user's PATH unchanged, an empty or relative entry made it run one planted in
// the ROM folder: every program started gets PATH's absolute entries only.
TEST_F(StartDetached, AStartedProgramFindsNothingInTheRomFolder)
{
    dir.makeDirectory("roms");
    dir.makeDirectory("bin");
    dir.write("roms/x-www-browser", "#!/bin/sh\n: >\"" + dir / "planted ran" + "\"\n");
    ASSERT_EQ(chmod((dir / "roms/x-www-browser").c_str(), 0755), 0);
    // Each looks the browser up, then tells the PATH it got.
    auto helperUser = [&](const std::string& path, const std::string& told) {
        dir.write(path, "#!/bin/sh\nx-www-browser 2>/dev/null\nprintf %s \"$PATH\" >\"" + told +
                            ".part\"\n/bin/mv \"" + told + ".part\" \"" + told + "\"\n");
        ASSERT_EQ(chmod((dir / path).c_str(), 0755), 0);
    };
    for (const char* name : {"dosbox", "wine", "xdg-open"})
        helperUser(std::string("bin/") + name, dir / "told-" + name);
    helperUser("native/dboy.exe", dir / "told-native");
    writeDosAndWindowsPrograms(dir);
    struct Start {
        const char* told;
        std::function<std::string(PosixPlatform&)> start;
    };
    const Start starts[] = {
        {"dosbox", [&](PosixPlatform& p) { return p.startDetached({dir / "dos/dboy.exe", {"X.GB"}, {}, false}); }},
        {"wine", [&](PosixPlatform& p) { return p.startDetached({dir / "windows/dboy.exe", {"X.GB"}, {}, false}); }},
        {"xdg-open", [](PosixPlatform& p) { return p.openAddress("mailto:someone@example.org"); }},
        {"native", [&](PosixPlatform& p) { return p.startDetached({dir / "native/dboy.exe", {"X.GB"}, {}, false}); }},
    };
    const std::string bin = dir / "bin";
    const std::string paths[] = {bin + ":", ":" + bin, bin + "::" + bin, ".:" + bin, "roms:" + bin + ":../roms"};
    ScopedCurrentDirectory inRoms(dir / "roms");
    PosixPlatform platform;
    for (const std::string& path : paths) {
        ScopedEnvironment searched("PATH", path);
        for (const Start& s : starts) {
            SCOPED_TRACE(path + " " + s.told);
            const std::string told = dir / "told-" + s.told;
            std::remove(told.c_str());
            ASSERT_EQ(s.start(platform), "");
            for (int tries = 0; tries < 500 && !test::pathExists(told); ++tries)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ASSERT_TRUE(test::pathExists(told)) << "the program did not run";
            EXPECT_EQ(test::readBytes(told), path == bin + "::" + bin ? bin + ":" + bin : bin);
            EXPECT_FALSE(test::pathExists(dir / "planted ran")) << "the browser planted in the ROM folder ran";
        }
    }
}

// dboy.exe is found in any letter case, but in an emulator folder that others
// may write (sticky, as /tmp) another user's variant of the name never runs
// as the user; the smallest name was taken, so their DBOY.EXE beat Dboy.exe.
TEST_F(StartDetached, AnotherUsersVariantOfTheProgramsNameNeverRuns)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    const uid_t user = geteuid();
    const uid_t other = 65534;
    struct File {
        std::string name;
        uid_t owner;
        std::string linkTo = {};
    };
    struct Case {
        const char* what;
        std::vector<File> files;
        std::string runs;     // the file that runs, or "" when refused
        std::string refusal;  // "@" stands for the folder
    };
    const Case cases[] = {
        {"another user's variant beside the user's", {{"Dboy.exe", user}, {"DBOY.EXE", other}}, "",
         "dboy.exe is not run: DBOY.EXE (nobody) and Dboy.exe (root) in @ belong to different users"},
        {"only another user's variant", {{"DBOY.EXE", other}}, "",
         "dboy.exe is not run: DBOY.EXE in @ belongs to nobody"},
        {"the user's link to another user's file", {{"their.exe", other}, {"Dboy.exe", user, "their.exe"}}, "",
         "dboy.exe is not run: Dboy.exe in @ leads to a file of nobody"},
        {"the exact name wins", {{"dboy.exe", user}, {"DBOY.EXE", other}}, "dboy.exe", ""},
        {"the user's own variants", {{"Dboy.exe", user}, {"DBOY.EXE", user}}, "DBOY.EXE", ""},
        {"root's variant", {{"DBOY.EXE", 0}}, "DBOY.EXE", ""},
    };
    PosixPlatform platform;
    std::vector<std::string> ran;
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "emu" + std::to_string(++number);
        dir.makeDirectory(folder);
        ASSERT_EQ(chmod((dir / folder).c_str(), 01777), 0);
        for (const File& file : c.files) {
            const std::string path = dir / folder + "/" + file.name;
            if (file.linkTo.empty())
                test::installRecorder(path);
            else
                ASSERT_EQ(symlink(file.linkTo.c_str(), path.c_str()), 0);
            ASSERT_EQ(lchown(path.c_str(), file.owner, file.owner), 0);
        }
        const std::string refusal =
            c.refusal.empty() ? "" : c.refusal.substr(0, c.refusal.find('@')) + dir / folder +
                                         c.refusal.substr(c.refusal.find('@') + 1);
        EXPECT_EQ(platform.startDetached({dir / folder + "/dboy.exe", {"x"}, {}, false}), refusal);
        if (!c.runs.empty())
            ran.push_back(dir / folder + "/" + c.runs);
        const std::vector<RecordedStart> started = test::waitForRecords(records, ran.size());
        std::vector<std::string> programs;
        for (const RecordedStart& start : started)
            programs.push_back(start.arguments.empty() ? "" : start.arguments[0]);
        EXPECT_EQ(programs, ran);
    }
}

// Another user who may write the emulator folder puts their own program
// under the exact name dboy.exe, or a link of that name to it: it must never
// run as the user, whatever the folder's mode, a Linux program or a shell
// script. They plant it as themselves.
TEST_F(StartDetached, AnotherUsersExactDboyExeNeverRuns)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string recorder = test::readBytes(test::recorderProgram());
    const std::string script = "#!/bin/sh\n: >\"" + dir / "their script ran" + "\"\n";
    const std::pair<const char*, std::string> programs[] = {{"a Linux program", recorder}, {"a shell script", script}};
    PosixPlatform platform;
    int number = 0;
    for (const auto& [kind, bytes] : programs) {
        for (const test::ProgramPlanting& planting : test::programPlantings()) {
            SCOPED_TRACE(std::string(planting.what) + ", " + kind);
            const std::string folder = dir / ("emu" + std::to_string(++number));
            ASSERT_TRUE(test::plantProgram(planting, folder, test::installRecorder, [&](const std::string& path) {
                return test::writeProgram(path, bytes);
            }));
            EXPECT_EQ(platform.startDetached({folder + "/dboy.exe", {"x"}, {}, false}),
                      "dboy.exe is not run: dboy.exe in " + folder + " belongs to nobody");
        }
    }
    // One start of the user's own program after them all: once it has
    // recorded, none of theirs can still be on its way.
    dir.makeDirectory("own");
    test::installRecorder(dir / "own/dboy.exe");
    EXPECT_EQ(platform.startDetached({dir / "own/dboy.exe", {"x"}, {}, false}), "");
    const std::vector<RecordedStart> started = test::waitForRecords(records, 1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].arguments.empty() ? "" : started[0].arguments[0], dir / "own/dboy.exe");
    EXPECT_FALSE(test::pathExists(dir / "their script ran"));
}

// The user's own script runs from the file that was checked: by its name
// where no one else may change the folder, so that it finds itself as $0,
// else from the file opened, which its interpreter reads as /dev/fd/3.
TEST_F(StartDetached, AScriptRunsFromTheFileChecked)
{
    const std::pair<const char*, mode_t> folders[] = {{"own", 0755}, {"shared", 01777}};
    PosixPlatform platform;
    for (const auto& [name, mode] : folders) {
        SCOPED_TRACE(name);
        const std::string told = dir / (std::string(name) + ".txt");
        dir.write(std::string(name) + "/dboy.exe", "#!/bin/sh\nprintf %s \"$0\" >\"" + told + "\"\n");
        ASSERT_EQ(chmod((dir / name).c_str(), mode), 0);
        ASSERT_EQ(chmod((dir / (std::string(name) + "/dboy.exe")).c_str(), 0755), 0);
        EXPECT_EQ(platform.startDetached({dir / (std::string(name) + "/dboy.exe"), {"x"}, {}, false}), "");
        std::string said;
        for (int tries = 0; tries < 500 && said.empty(); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            said = test::pathExists(told) ? test::readBytes(told) : "";
        }
        EXPECT_EQ(said, mode == 0755 ? dir / "own/dboy.exe" : "/dev/fd/3");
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
