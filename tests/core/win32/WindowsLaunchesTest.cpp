// StartClick on Windows: the command line that the emulator receives, byte
// for byte, in the directory the browser made current; the mail address.

#include "FakeWindow.h"

#include "core/Launches.h"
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

TEST(WindowsEmulatorCommandLine, IsTheTextWinExecIsGiven)
{
    EXPECT_EQ(emulatorCommandLine("C:\\DBOY", "TETRIS.GB"), "C:\\DBOY\\dboy.exe -verbose 0 \"TETRIS.GB\"");
    EXPECT_EQ(EmulatorProgramSuffix, "\\dboy.exe");
}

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
        inRoms.emplace(dir / "ROMS");
    }
    ~WindowsStartClick() override { SetEnvironmentVariableA("QMEL_RECORDER_DIR", nullptr); }

    TempDir dir;
    std::optional<test::ScopedCurrentDirectory> inRoms;
    FakeWindow window{systemPlatform()};
    LauncherState state;
};

TEST_F(WindowsStartClick, TheEmulatorGetsTheCommandLineInTheRomDirectory)
{
    window.edit = "MY GAME (V1).GB";
    StartClick(state, window, systemPlatform());

    const std::string commandLine = dir / "DBOY/dboy.exe -verbose 0 \"MY GAME (V1).GB\"";
    EXPECT_EQ(state.CommandLine, commandLine);
    EXPECT_EQ(window.statusTexts, (Strings{"...Loading...", "...Ready..."}));
    const auto started = test::waitForRecords(dir / "records", 1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].workingDirectory, dir / "ROMS");
    EXPECT_EQ(started[0].arguments, Strings{commandLine});
}

TEST_F(WindowsStartClick, AMissingEmulatorShowsWhyInsteadOfReady)
{
    state.EmulatorDir = dir / "NOSUCH";
    window.edit = "TETRIS.GB";
    EXPECT_NO_THROW(StartClick(state, window, systemPlatform()));
    ASSERT_EQ(window.statusTexts.size(), 2u);
    EXPECT_EQ(window.statusTexts[0], "...Loading...");
    EXPECT_TRUE(window.statusTexts[1].starts_with("Cannot start " + dir / "NOSUCH/dboy.exe")) << window.statusTexts[1];
    EXPECT_EQ(state.CommandLine, dir / "NOSUCH/dboy.exe -verbose 0 \"TETRIS.GB\"");
}

}  // namespace
}  // namespace qmel
