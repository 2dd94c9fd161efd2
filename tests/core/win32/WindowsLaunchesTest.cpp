// StartClick on Windows: the command line that the emulator receives, byte
// for byte, in the directory the browser made current; the mail address.

#include "FakeWindow.h"

#include "core/Launches.h"
#include "platform/win32/Win32DosboxStart.h"
#include "support/Recorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

namespace qmel {
namespace {

using test::FakeWindow;
using test::TempDir;
using Strings = std::vector<std::string>;

// The expected text is the emulator directory and the program suffix, then " -verbose 0 " and the
// edit text in double quotes, which keep a name with blanks as one argument.
TEST(WindowsEmulatorCommandLine, IsTheTextWinExecIsGiven)
{
    EXPECT_EQ(emulatorCommandLine("C:\\DBOY", "TETRIS.GB"), "C:\\DBOY\\dboy.exe -verbose 0 \"TETRIS.GB\"");
    EXPECT_EQ(EmulatorProgramSuffix, "\\dboy.exe");
}

// Each test gets a fresh temporary tree. The recorder poses as DBOY/dboy.exe and, through
// QMEL_RECORDER_DIR, writes what it received into records. The destructor clears that variable
// again.
class WindowsStartClick : public testing::Test {
protected:
    WindowsStartClick()
    {
        dir.makeDirectory("DBOY");
        dir.makeDirectory("ROMS");
        dir.makeDirectory("records");
        test::installRecorder(dir / "DBOY/dboy.exe");
        SetEnvironmentVariableA("QMEL_RECORDER_DIR", (dir / "records").c_str());
        state.EmulatorDir = dir / "DBOY";
        // Made last, once ROMS exists, so the whole test runs with the ROM directory current,
        // which is the directory the started program must inherit.
        inRoms.emplace(dir / "ROMS");
    }
    ~WindowsStartClick() override { SetEnvironmentVariableA("QMEL_RECORDER_DIR", nullptr); }

    TempDir dir;
    // An optional, so that it can be built in the constructor body after makeDirectory. Declared
    // after dir, it is destroyed before dir.
    std::optional<test::ScopedCurrentDirectory> inRoms;
    FakeWindow window{systemPlatform()};
    LauncherState state;
};

TEST_F(WindowsStartClick, TheEmulatorGetsTheCommandLineInTheRomDirectory)
{
    // Blanks and parentheses in the name must still reach the recorder as one argument.
    window.edit = "MY GAME (V1).GB";
    StartClick(state, window, systemPlatform());

    const std::string commandLine = dir / "DBOY/dboy.exe -verbose 0 \"MY GAME (V1).GB\"";
    EXPECT_EQ(state.CommandLine, commandLine);
    EXPECT_EQ(window.statusTexts, (Strings{"...Loading...", "...Ready..."}));
    // The program runs in its own process, so the test waits for its record.
    const auto started = test::waitForRecords(dir / "records", 1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].workingDirectory, dir / "ROMS");
    // One entry, equal to the whole command line.
    EXPECT_EQ(started[0].arguments, Strings{commandLine});
}

TEST_F(WindowsStartClick, ADosEmulatorRunsInDosboxInTheRomDirectory)
{
    // 32-bit Windows starts a DOS program itself (DosDirectStartTest).
    BOOL wow64 = FALSE;
    // Skips only a 32-bit process on 32-bit Windows. A 32-bit process under WOW64, any 64-bit
    // process, or a failed IsWow64Process call goes on through DOSBox.
    if (sizeof(void*) == 4 && IsWow64Process(GetCurrentProcess(), &wow64) && !wow64)
        GTEST_SKIP() << "32-bit Windows runs a DOS emulator without DOSBox";
    // dboy.exe a DOS program; DOSBox the recorder, found on PATH.
    dir.write("DBOY/dboy.exe", std::string("MZ") + std::string(62, '\0'));
    dir.makeDirectory("BIN");
    test::installRecorder(dir / "BIN/DOSBox.exe");
    char path[32768];
    const DWORD length = GetEnvironmentVariableA("PATH", path, sizeof path);
    // A missing PATH returns 0, and one that does not fit returns at least sizeof path. In both
    // cases oldPath is empty.
    const std::string oldPath(path, length < sizeof path ? length : 0);
    // BIN comes first, so the recorder named DOSBox.exe is found before any installed one.
    SetEnvironmentVariableA("PATH", (dir / "BIN" + ";" + oldPath).c_str());
    dir.write("ROMS/TETRIS.GB", "rom");
    window.edit = "TETRIS.GB";

    StartClick(state, window, systemPlatform());
    // Restored before the ASSERTs below, which return early and would leave the changed PATH to
    // later tests.
    SetEnvironmentVariableA("PATH", oldPath.c_str());

    EXPECT_EQ(window.statusTexts, (Strings{"...Loading...", "...Ready..."}));
    EXPECT_EQ(state.CommandLine, dir / "DBOY/dboy.exe -verbose 0 \"TETRIS.GB\"");
    const auto started = test::waitForRecords(dir / "records", 1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].workingDirectory, dir / "ROMS");
    // The expected mount line has the emulator directory unquoted, which holds only for a path
    // without blanks.
    ASSERT_EQ((dir / "DBOY").find(' '), std::string::npos);
    // QMel's settings file is read after the user's, with no autoexec. C: is mounted on the ROM
    // directory and D: on the emulator directory. Then comes the program by its upper-case D:
    // name, with the inner quotes escaped for DOSBox's command line, and then exit.
    EXPECT_EQ(started[0].arguments,
              Strings{dir / "BIN/DOSBox.exe" + " -userconf -conf " + quotedArgument(dosboxSettingsPath()) +
                      " -noautoexec -c \"@echo off\" -c \"mount c .\" -c \"mount d " +
                      dir / "DBOY" + "\" -c c: -c \"D:\\DBOY.EXE -verbose 0 \\\"TETRIS.GB\\\"\" -c exit"});
}

TEST_F(WindowsStartClick, AMissingEmulatorShowsWhyInsteadOfReady)
{
    state.EmulatorDir = dir / "NOSUCH";
    window.edit = "TETRIS.GB";
    EXPECT_NO_THROW(StartClick(state, window, systemPlatform()));
    ASSERT_EQ(window.statusTexts.size(), 2u);
    EXPECT_EQ(window.statusTexts[0], "...Loading...");
    EXPECT_EQ(window.statusTexts[1], "dboy.exe not found in " + dir / "NOSUCH");
    // The command line is still built and kept, although nothing starts.
    EXPECT_EQ(state.CommandLine, dir / "NOSUCH/dboy.exe -verbose 0 \"TETRIS.GB\"");
}

}  // namespace
}  // namespace qmel
