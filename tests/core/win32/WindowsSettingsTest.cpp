// The settings files on Windows: read by their names in the start-up
// directory, written as EmulatorDir + "\QMel_DBoyPath.ini" and
// "\Qmel_DBoyRoms.ini", byte for byte.

#include "FakeWindow.h"

#include "core/Settings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace qmel {
namespace {

using test::FakeWindow;
using test::TempDir;

TEST(WindowsSettings, TheSuffixesAreTheBackslashedNames)
{
    // Both suffixes are appended to EmulatorDir as they stand, so the two written names differ in
    // the case of one letter.
    EXPECT_EQ(PathFileWriteSuffix, "\\QMel_DBoyPath.ini");
    EXPECT_EQ(RomsFileWriteSuffix, "\\Qmel_DBoyRoms.ini");
}

TEST(WindowsSettings, AFirstRunWritesBothFilesIntoTheStartupDirectory)
{
    TempDir dir;
    dir.makeDirectory("ROMS");
    test::ScopedCurrentDirectory inDir(dir.path());
    FakeWindow window(systemPlatform());
    LauncherState state;
    // Qualified because inside a TEST body the plain name Test finds the base class testing::Test.
    qmel::Test(state, window, systemPlatform());
    // With no settings files present, the emulator directory falls back to the start-up directory.
    EXPECT_EQ(state.EmulatorDir, dir.path());
    // SaveConfig writes the directory list's directory as the ROM directory.
    window.setDirectoryListDirectory(dir / "ROMS");

    SaveConfig(state, window, systemPlatform());

    EXPECT_EQ(state.PathFileName, dir.path() + "\\QMel_DBoyPath.ini");
    EXPECT_EQ(state.RomsFileName, dir.path() + "\\Qmel_DBoyRoms.ini");
    // Each file holds the bare path, with no line break.
    EXPECT_EQ(test::readBytes(dir / "QMel_DBoyPath.ini"), dir.path());
    EXPECT_EQ(test::readBytes(dir / "Qmel_DBoyRoms.ini"), dir / "ROMS");
    // Nothing besides the two files was created.
    EXPECT_EQ(test::listNames(dir.path()), (std::vector<std::string>{"QMel_DBoyPath.ini", "Qmel_DBoyRoms.ini", "ROMS"}));
}

TEST(WindowsSettings, TheNextRunReadsWhatTheLastOneWrote)
{
    TempDir dir;
    dir.makeDirectory("ROMS");
    // The path is read back as text and need not exist.
    dir.write("QMel_DBoyPath.ini", "C:\\DBOY");
    // Written with the small "m", read with the capital: one file on Windows.
    dir.write("Qmel_DBoyRoms.ini", dir / "ROMS");
    test::ScopedCurrentDirectory inDir(dir.path());
    FakeWindow window(systemPlatform());
    LauncherState state;

    qmel::Test(state, window, systemPlatform());

    EXPECT_EQ(state.EmulatorDir, "C:\\DBOY");
    EXPECT_EQ(window.memo1, "C:\\DBOY");
    EXPECT_EQ(window.directory, dir / "ROMS");
    EXPECT_EQ(window.memo2, dir / "ROMS");
}

TEST(WindowsSettings, ASaveIntoAMissingDirectoryFailsWithTheFilesName)
{
    TempDir dir;
    test::ScopedCurrentDirectory inDir(dir.path());
    FakeWindow window(systemPlatform());
    LauncherState state;
    state.EmulatorDir = dir / "NOSUCH";
    window.memo1 = "C:\\DBOY";
    // FAIL() records the failure and returns, so a save that succeeds ends the test there.
    try {
        SaveConfig(state, window, systemPlatform());
        FAIL() << "the save did not fail";
    } catch (const std::exception& failure) {
        // The message names the path file, so creating that file is what failed.
        EXPECT_EQ(std::string(failure.what()), "Cannot create file " + dir / "NOSUCH/QMel_DBoyPath.ini");
    }
    // No settings file landed in the start-up directory instead.
    EXPECT_EQ(test::listNames(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace qmel
