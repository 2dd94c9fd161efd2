// The path check on Windows when the text names a drive whose root is no
// directory: a letter with no drive behind it stands for a drive that is not
// ready, which Wine cannot produce.

#include "core/Errors.h"
#include "support/TempDir.h"
#include "ui/browser/DirectoryList.h"
#include "ui/browser/DriveBox.h"
#include "ui/browser/PathCheck.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace qmel {
namespace {

using test::ScopedCurrentDirectory;
using test::TempDir;

// Bit 0 of the GetLogicalDrives mask is A, so letter - 'A' picks each letter's bit. The scan goes
// from Z down to D and returns the first letter with a clear bit; A to C are never chosen, and 0
// means every letter from D to Z is taken.
char absentDriveLetter()
{
    const DWORD present = GetLogicalDrives();
    for (char letter = 'Z'; letter >= 'D'; --letter)
        if (!(present & (1u << (letter - 'A'))))
            return letter;
    return 0;
}

class WindowsPathCheckTest : public ::testing::Test {
protected:
    // tree is declared before inTree_, so it exists when its path is entered; the directory
    // ROMS/GB exists before any test runs.
    WindowsPathCheckTest() : inTree_(tree.path()) { tree.makeDirectory("ROMS/GB"); }

    TempDir tree;
    Platform& platform = systemPlatform();

private:
    ScopedCurrentDirectory inTree_;
};

TEST_F(WindowsPathCheckTest, ADriveThatIsNotThereLeavesTheRestToTheCurrentDrive)
{
    const char letter = absentDriveLetter();
    ASSERT_NE(letter, 0);
    const std::string drive = std::string(1, letter) + ":";
    // Dropping the first two characters removes the drive letter and colon, leaving the tree's
    // path as it reads on the current drive.
    const std::string onCurrentDrive = tree.path().substr(2);  // "\...\tree"
    struct Case {
        std::string text;
        std::string directory;
    };
    // Each text names the missing drive, yet must resolve through the current drive, while
    // volumeRoot still names the missing drive with its backslash.
    const Case cases[] = {
        {drive + onCurrentDrive + "\\ROMS", tree / "ROMS"},
        {drive + onCurrentDrive + "\\ROMS\\GB\\", tree / "ROMS/GB"},
        {drive + "ROMS", tree / "ROMS"},  // drive-relative: from the current directory
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CheckedPath checked = checkPath(platform, c.text);
        EXPECT_EQ(checked.directory, c.directory);
        EXPECT_EQ(checked.volumeRoot, drive + "\\");
        // Checking a path leaves the current directory as it was.
        EXPECT_EQ(platform.currentDirectory(), tree.path());
    }
}

// When the rest of the path exists on no drive either, the check throws EInOutError and the
// current directory stays put.
TEST_F(WindowsPathCheckTest, ARestThatIsNotOnTheCurrentDriveEither)
{
    const std::string drive = std::string(1, absentDriveLetter()) + ":";
    EXPECT_THROW(checkPath(platform, drive + "\\NOSUCH\\ROMS"), EInOutError);
    EXPECT_EQ(platform.currentDirectory(), tree.path());
}

TEST_F(WindowsPathCheckTest, AnExistingDriveIsTakenAsItIs)
{
    const std::string drive = tree.path().substr(0, 2);
    const CheckedPath checked = checkPath(platform, drive + tree.path().substr(2) + "\\ROMS");
    EXPECT_EQ(checked.directory, tree / "ROMS");
    EXPECT_EQ(checked.volumeRoot, platform.volumeRootOf(tree.path()));
}

// List and box are linked both ways. The failed setDirectory throws, and the box takes the missing
// drive with no row selected. The list keeps its directory, no change is reported, and the
// drive-change guard is cleared again afterwards.
TEST_F(WindowsPathCheckTest, SetDirectoryOnADriveThatIsNotThereLeavesTheListAndMovesOnlyTheBox)
{
    const std::string drive = std::string(1, absentDriveLetter()) + ":";
    DirectoryList list(platform);
    DriveBox box(platform);
    list.setDriveBox(&box);
    box.setDirectoryList(&list);
    box.buildDriveList();
    int changes = 0;
    list.setOnChange([&] { ++changes; });

    EXPECT_THROW(list.setDirectory(drive + tree.path().substr(2) + "\\ROMS"), EInOutError);
    EXPECT_EQ(box.drive(), drive + "\\");
    EXPECT_FALSE(box.selectedRow().has_value());
    EXPECT_EQ(list.directory(), tree.path());
    EXPECT_EQ(platform.currentDirectory(), tree.path());
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(list.driveChangeGuard());
}

}  // namespace
}  // namespace qmel
