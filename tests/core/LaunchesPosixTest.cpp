// Real starts of the recorder standing in for dboy.exe and xdg-open: each
// argument reaches the program as one, bytes exact.

#include "FakeWindow.h"

#include "core/Launches.h"
#include "support/Recorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <optional>

namespace qmel {
namespace {

using test::FakeWindow;
using test::TempDir;
using Strings = std::vector<std::string>;

// Sets an environment variable for a scope.
class ScopedEnvironment {
public:
    // Keeps the previous value, if there was one, so the destructor can put it back; with no
    // previous value it unsets the variable. Only the pointer to the name is kept, so the name
    // must outlive the object; every use here passes a literal.
    ScopedEnvironment(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            previous_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (previous_)
            setenv(name_, previous_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

// The recorder is installed as dboy.exe in a directory whose name contains a space, EmulatorDir
// points there, and the process runs from roms.
class EmulatorStartClick : public testing::Test {
protected:
    EmulatorStartClick()
    {
        dir.makeDirectory("emu dir");
        dir.makeDirectory("roms");
        test::installRecorder(emulatorDir + "/dboy.exe");
        state.EmulatorDir = emulatorDir;
        inRoms.emplace(dir / "roms");
    }

    // A fresh directory for the records of one start.
    std::string newRecordDirectory()
    {
        // The counter rises before both uses, so the first directory is records1. Each start
        // records into its own directory, so waitForRecords counts only that start's records.
        const std::string records = dir / ("records" + std::to_string(++recordDirectories));
        dir.makeDirectory("records" + std::to_string(recordDirectories));
        return records;
    }

    TempDir dir;
    const std::string emulatorDir = dir / "emu dir";
    std::optional<test::ScopedCurrentDirectory> inRoms;
    FakeWindow window{systemPlatform()};
    LauncherState state;
    int recordDirectories = 0;
};

// Names with quotes, backslashes, shell-looking text, line breaks, leading dashes, bytes that are
// not UTF-8, blanks and the empty string each arrive as the fourth argument unchanged. CommandLine
// shows the name in quotes, and the program runs from roms.
TEST_F(EmulatorStartClick, FileNameReachesTheEmulatorAsOneUnchangedArgument)
{
    const std::string fileNames[] = {
        "TETRIS.GB",
        "*.zip;*.gb;*.gbc",
        "",
        "my game (v1).gb",
        "say \"hi\".gb",
        "'single' \\back\\slash",
        "a;b.gb && echo x",
        "$(touch pwned) `id` $HOME",
        "line\nbreak\r\n.gb",
        "-verbose",
        "--help",
        "\xff\xfe\x80 not utf-8.gb",
        "  blanks around  ",
    };
    for (const auto& fileName : fileNames) {
        SCOPED_TRACE(fileName);
        const std::string records = newRecordDirectory();
        // Inside the loop, so each name's recorder directory is set for that start only and
        // restored afterwards.
        ScopedEnvironment recordTo("QMEL_RECORDER_DIR", records);
        window.edit = fileName;
        window.statusTexts.clear();
        StartClick(state, window, systemPlatform());
        EXPECT_EQ(window.statusTexts, (Strings{"...Loading...", "...Ready..."}));
        EXPECT_EQ(state.CommandLine, emulatorDir + "/dboy.exe -verbose 0 \"" + fileName + "\"");
        const auto started = test::waitForRecords(records, 1);
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].workingDirectory, dir / "roms");
        EXPECT_EQ(started[0].arguments, (Strings{emulatorDir + "/dboy.exe", "-verbose", "0", fileName}));
    }
    // No start left a file behind in the working directory.
    EXPECT_EQ(test::listNames(dir / "roms"), Strings{});
}

TEST_F(EmulatorStartClick, UsesEmulatorDirNotTheEditedMemo)
{
    const std::string records = newRecordDirectory();
    ScopedEnvironment recordTo("QMEL_RECORDER_DIR", records);
    // memo1 names another directory, but the program started is still the one in EmulatorDir.
    window.memo1 = dir / "elsewhere";
    window.edit = "TETRIS.GB";
    StartClick(state, window, systemPlatform());
    const auto started = test::waitForRecords(records, 1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].arguments.at(0), emulatorDir + "/dboy.exe");
}

TEST_F(EmulatorStartClick, EachStartStartsOneMoreEmulator)
{
    const std::string records = newRecordDirectory();
    ScopedEnvironment recordTo("QMEL_RECORDER_DIR", records);
    window.edit = "TETRIS.GB";
    StartClick(state, window, systemPlatform());
    StartClick(state, window, systemPlatform());
    // Two clicks give two separate starts with the same arguments, and the status goes through
    // Loading and Ready twice.
    const auto started = test::waitForRecords(records, 2);
    ASSERT_EQ(started.size(), 2u);
    for (const auto& start : started)
        EXPECT_EQ(start.arguments, (Strings{emulatorDir + "/dboy.exe", "-verbose", "0", "TETRIS.GB"}));
    EXPECT_EQ(window.statusTexts, (Strings{"...Loading...", "...Ready...", "...Loading...", "...Ready..."}));
}

TEST_F(EmulatorStartClick, AStartThatCannotHappenShowsWhyInsteadOfReady)
{
    // A 16-bit Windows program: MZ whose new header at 0x40 reads NE.
    std::string ne(0x40, '\0');
    ne.replace(0, 2, "MZ");
    ne[0x3C] = 0x40;
    ne += "NE" + std::string(30, '\0');
    // pe is the same image with the signature at the new header turned to PE; dos is a 64-byte
    // image starting MZ with no new header.
    std::string pe = ne;
    pe.replace(0x40, 4, std::string("PE\0\0", 4));
    const std::string dos = "MZ" + std::string(62, '\0');
    struct Case {
        std::string emulatorDir;
        std::string dboy;  // the file written as dboy.exe; empty for none
        int mode;
        std::string status;
    };
    const Case cases[] = {
        {dir / "nothing here", "", 0, "dboy.exe not found in " + dir / "nothing here"},
        {dir / "roms", "", 0, "dboy.exe not found in " + dir / "roms"},
        {dir.path() + "\r\n", "", 0, "dboy.exe not found in " + dir.path() + "\r\n"},
        {dir / "text", "just text\n", 0755, "dboy.exe is not a program"},
        {dir / "empty", "", 0755, "dboy.exe is not a program"},
        {dir / "win16", ne, 0755, "dboy.exe is a 16-bit Windows or OS/2 program and cannot run here"},
        {dir / "no interpreter", "#!/nonexistent/interpreter\n", 0755,
         "dboy.exe cannot be started: No such file or directory"},
        {dir / "not executable", "#!/bin/sh\n", 0644, "dboy.exe cannot be started: Permission denied"},
        // Nothing on PATH: neither DOSBox nor Wine can be found.
        {dir / "dos", dos, 0644, "DOSBox is not installed: sudo apt install dosbox"},
        {dir / "windows", pe, 0644, "Wine is not installed: sudo apt install wine"},
    };
    // PATH points at a directory that is never made, for the whole loop.
    ScopedEnvironment path("PATH", dir / "nothing here");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.emulatorDir);
        // Mode 0 means no file is written; otherwise dboy.exe is written and given that mode.
        if (c.mode != 0) {
            // Dropping the tree's path and the slash after it gives the name relative to the tree
            // that write expects.
            dir.write(c.emulatorDir.substr(dir.path().size() + 1) + "/dboy.exe", c.dboy);
            ASSERT_EQ(chmod((c.emulatorDir + "/dboy.exe").c_str(), static_cast<mode_t>(c.mode)), 0);
        }
        state.EmulatorDir = c.emulatorDir;
        window.edit = "TETRIS.GB";
        window.statusTexts.clear();
        EXPECT_NO_THROW(StartClick(state, window, systemPlatform()));
        EXPECT_EQ(window.statusTexts, (Strings{"...Loading...", c.status}));
        // CommandLine is set even when the start fails.
        EXPECT_EQ(state.CommandLine, c.emulatorDir + "/dboy.exe -verbose 0 \"TETRIS.GB\"");
    }
    EXPECT_EQ(test::listNames(dir / "roms"), Strings{});
}

// A DOS archive unpacks the emulator as DBOY.EXE; "\dboy.exe" names it on
// the original platform, so here too.
TEST_F(EmulatorStartClick, TheEmulatorIsFoundIgnoringLetterCase)
{
    // The file is found whatever its letter case, but an exact lower-case dboy.exe wins when
    // present. CommandLine always names dboy.exe, while argument 0 names the file actually
    // started.
    struct Case {
        Strings files;    // in the emulator directory
        std::string run;  // the one started
    };
    const Case cases[] = {
        {{"DBOY.EXE"}, "DBOY.EXE"},
        {{"Dboy.Exe"}, "Dboy.Exe"},
        {{"DBOY.EXE", "dboy.exe"}, "dboy.exe"},
        {{"dboy.exe", "DBOY.EXE", "Dboy.exe"}, "dboy.exe"},
    };
    window.edit = "TETRIS.GB";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        // Read before newRecordDirectory raises the counter, so the cases use emu0, emu1 and so
        // on, one fresh directory each.
        const std::string emulator = "emu" + std::to_string(recordDirectories);
        dir.makeDirectory(emulator);
        for (const std::string& file : c.files)
            test::installRecorder(dir / (emulator + "/" + file));
        state.EmulatorDir = dir / emulator;
        const std::string records = newRecordDirectory();
        ScopedEnvironment recordTo("QMEL_RECORDER_DIR", records);
        window.statusTexts.clear();
        StartClick(state, window, systemPlatform());
        EXPECT_EQ(window.statusTexts, (Strings{"...Loading...", "...Ready..."}));
        EXPECT_EQ(state.CommandLine, dir / emulator + "/dboy.exe -verbose 0 \"TETRIS.GB\"");
        const auto started = test::waitForRecords(records, 1);
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].arguments, (Strings{dir / emulator + "/" + c.run, "-verbose", "0", "TETRIS.GB"}));
    }
}

// With the recorder as the only xdg-open on PATH, the mail click starts it once with two
// arguments, a mailto address second, from the current directory.
TEST(MailToMe, StartsTheMailHandlerWithTheAuthorsAddress)
{
    TempDir dir;
    dir.makeDirectory("bin");
    dir.makeDirectory("records");
    test::installRecorder(dir / "bin/xdg-open");
    ScopedEnvironment path("PATH", dir / "bin");
    ScopedEnvironment recordTo("QMEL_RECORDER_DIR", dir / "records");
    test::ScopedCurrentDirectory inDir(dir.path());
    MailToMeClick(systemPlatform());
    const auto started = test::waitForRecords(dir / "records", 1);
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(started[0].arguments.size(), 2u);
    EXPECT_EQ(started[0].arguments[1], "mailto:tavik@example.org");
    EXPECT_EQ(started[0].workingDirectory, dir.path());
}

// PATH holds an empty directory, so no mail handler exists and the click must not throw.
TEST(MailToMe, NoMailHandlerIsSilent)
{
    TempDir dir;
    ScopedEnvironment path("PATH", dir.path());
    EXPECT_NO_THROW(MailToMeClick(systemPlatform()));
}

}  // namespace
}  // namespace qmel
