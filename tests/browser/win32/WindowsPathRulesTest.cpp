// What only Windows paths have: drive parts without a root, network shares,
// and a drive letter shown in the drive box.

#include "platform/PathSyntax.h"
#include "ui/browser/PathRules.h"

#include <gtest/gtest.h>

namespace qmel {
namespace {

// A drive letter with its colon is 2 characters long; the share prefix of \\server\share is 2 + 6
// + 1 + 5 = 14. A letter without a backslash, or a backslash without a letter, is not absolute.
TEST(WindowsPathRules, DrivePartsOfEveryKind)
{
    struct Case {
        std::string path;
        std::size_t drivePart;
        bool absolute;
    };
    const Case cases[] = {
        {"C:\\GAMES", 2, true},
        {"c:", 2, false},
        {"D:ROMS", 2, false},
        {"\\\\server\\share\\ROMS", 14, true},
        {"\\\\server\\share", 14, true},
        {"\\GAMES", 0, false},
        {"GAMES", 0, false},
        {"", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(drivePartLength(c.path), c.drivePart);
        EXPECT_EQ(isAbsolutePath(c.path), c.absolute);
    }
}

// A drive root is level 1, and each component after it adds one; a drive-relative C: is level 0. A
// path with one component below a share counts as level 4, and the next as 5.
TEST(WindowsPathRules, ComponentsAfterTheDrivePart)
{
    struct Case {
        std::string path, last, without;
        int level;
    };
    const Case cases[] = {
        {"C:\\", "", "C:\\", 1},
        {"C:\\GAMES\\GB", "GB", "C:\\GAMES", 2},
        {"C:TETRIS.GB", "TETRIS.GB", "C:", 0},
        {"\\TETRIS.GB", "TETRIS.GB", "\\", 1},
        {"\\\\server\\share\\ROMS", "ROMS", "\\\\server\\share\\", 4},
        {"\\\\server\\share\\ROMS\\GB", "GB", "\\\\server\\share\\ROMS", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(lastComponent(c.path), c.last);
        EXPECT_EQ(withoutLastComponent(c.path), c.without);
        EXPECT_EQ(directoryLevel(c.path), c.level);
    }
}

// Components start after the share, and ancestor 0 is the share root itself. Only the share, with
// or without its trailing backslash, counts as a network root.
TEST(WindowsPathRules, ANetworkDirectoryHasItsShareAsRoot)
{
    const std::string directory = "\\\\server\\share\\ROMS\\GB";
    EXPECT_EQ(pathComponents(directory), (std::vector<std::string>{"ROMS", "GB"}));
    EXPECT_EQ(rootOf(directory), "\\\\server\\share\\");
    EXPECT_EQ(ancestorPath(directory, 0), "\\\\server\\share\\");
    EXPECT_EQ(ancestorPath(directory, 1), "\\\\server\\share\\ROMS");
    EXPECT_FALSE(isNetworkRoot(directory));
    EXPECT_TRUE(isNetworkRoot("\\\\server\\share\\"));
    EXPECT_TRUE(isNetworkRoot("\\\\server\\share"));
    EXPECT_EQ(pathComponents("\\\\server\\share\\"), std::vector<std::string>{});
}

// Drive roots are shown as their letter in lower case plus the colon; share roots are shown
// unchanged.
TEST(WindowsPathRules, ADriveRootIsShownAsItsLetterInLowerCase)
{
    EXPECT_EQ(shownVolumeRoot("C:\\"), "c:");
    EXPECT_EQ(shownVolumeRoot("a:\\"), "a:");
    EXPECT_EQ(shownVolumeRoot("\\\\server\\share\\"), "\\\\server\\share\\");
}

}  // namespace
}  // namespace qmel
