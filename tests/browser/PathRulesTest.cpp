// The path rules in the platform's own syntax: every case is written the
// POSIX way and put through native() ("/games" is C:\games on Windows).

#include "support/TempDir.h"
#include "ui/browser/NameOrder.h"
#include "ui/browser/PathRules.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qmel {
namespace {

using test::native;

TEST(PathRules, ComponentsOfPaths)
{
    struct Case {
        std::string path, last, without;
        int level;
    };
    const Case cases[] = {
        {"/", "", "/", 1},
        {"/games", "games", "/", 1},
        {"/games/gb", "gb", "/games", 2},
        {"/games/gb/", "", "/games/gb", 3},
        {"roms", "roms", "", 0},
        {"roms/tetris.gb", "tetris.gb", "roms", 1},
        {"/a/new\nline", "new\nline", "/a", 2},
        {"/a/caf\xE9", "caf\xE9", "/a", 2},
    };
    for (const auto& c : cases) {
        const std::string path = native(c.path);
        SCOPED_TRACE(path);
        EXPECT_EQ(lastComponent(path), c.last);
        EXPECT_EQ(withoutLastComponent(path), native(c.without));
        EXPECT_EQ(directoryLevel(path), c.level);
    }
}

TEST(PathRules, JoinAddsOneSeparator)
{
    EXPECT_EQ(joinPath(native("/"), "games"), native("/games"));
    EXPECT_EQ(joinPath(native("/games"), "gb"), native("/games/gb"));
    EXPECT_EQ(joinPath(native("/games/"), "gb"), native("/games/gb"));
    EXPECT_EQ(joinPath(native("/games"), "-x *\"q"), native("/games/-x *\"q"));
}

TEST(PathRules, SplitsDirectoryIntoComponents)
{
    EXPECT_EQ(pathComponents(native("/")), std::vector<std::string>{});
    EXPECT_EQ(pathComponents(native("/games/gb/save")), (std::vector<std::string>{"games", "gb", "save"}));
    EXPECT_EQ(pathComponents(native("/games//gb/")), (std::vector<std::string>{"games", "gb"}));
}

TEST(PathRules, AncestorRowsNameTheirDirectories)
{
    const std::string directory = native("/games/gb/save");
    EXPECT_EQ(ancestorPath(directory, 0), native("/"));
    EXPECT_EQ(ancestorPath(directory, 1), native("/games"));
    EXPECT_EQ(ancestorPath(directory, 2), native("/games/gb"));
    EXPECT_EQ(rootOf(directory), native("/"));
    EXPECT_FALSE(isNetworkRoot(native("/")));
}

TEST(PathRules, SameDirectoryCountsCaseOnlyWhereTheVolumeDoes)
{
    EXPECT_TRUE(sameDirectory(native("/roms/GB"), native("/roms/GB"), true));
    EXPECT_FALSE(sameDirectory(native("/roms/GB"), native("/roms/gb"), true));
    EXPECT_TRUE(sameDirectory(native("/roms/GB"), native("/roms/gb"), false));
    EXPECT_FALSE(sameDirectory(native("/roms/GB"), native("/roms/GBC"), false));
    // Only ASCII letters fold; other bytes must be equal.
    EXPECT_FALSE(sameDirectory(native("/r/\xC9"), native("/r/\xE9"), false));
}

TEST(PathRules, DrivePartIsTheVolumeHoldingAnAbsolutePath)
{
    Platform& platform = systemPlatform();
    const test::TempDir dir;
    EXPECT_EQ(drivePart(platform, "roms"), "");
    EXPECT_EQ(drivePart(platform, native("/")), native("/"));
    EXPECT_EQ(drivePart(platform, dir.path()), platform.volumeRootOf(dir.path()));
    EXPECT_NE(drivePart(platform, dir.path()), "");
}

TEST(PathRules, WildcardsInNames)
{
    EXPECT_TRUE(holdsWildcard("*.gb"));
    EXPECT_TRUE(holdsWildcard("tetris?.gb"));
    EXPECT_FALSE(holdsWildcard("tetris.gb"));
}

TEST(NameOrder, SortsIgnoringCaseByBytes)
{
    std::vector<std::string> names{"zelda.gbc", "Tetris.gb", "ROMS.ZIP", "tetris.gb", "_x", "a", "A", "\xE9t\xE9"};
    sortIgnoringCase(names);
    // '_' (0x5F) lies between upper and lower case letters in ASCII: the
    // letters fold to lower case, so it sorts before all of them.
    EXPECT_EQ(names, (std::vector<std::string>{"_x", "A", "a", "ROMS.ZIP", "Tetris.gb", "tetris.gb", "zelda.gbc",
                                               "\xE9t\xE9"}));
    EXPECT_TRUE(equalIgnoringCase("ROMS.ZIP", "roms.zip"));
    EXPECT_FALSE(equalIgnoringCase("roms", "roms "));
}

TEST(NameOrder, TheListSortAgreesWithTheOrderAroundItsFirstEightBytes)
{
    // Names that end before, at and after eight bytes, that differ only past
    // them, only in case, or in bytes above 0x7F.
    const std::vector<std::string> names{
        "Super Mario Land.gb", "super mario land.gb", "Super Mario Land 2.gb", "Super Ma.gb", "Super Ma", "Super M",
        "SUPER", "super",      "Super\xE9.gb",         "Super\x7F.gb",         "a",          "A",        "a.gb",
        "Zelda",               "zelda.gbc",            "ZELDA.GBC",            "_x.gb",      "\xE9t\xE9.gb"};
    std::vector<std::string_view> sorted(names.begin(), names.end());
    // Sorted backwards first: the order must not depend on where names start.
    std::reverse(sorted.begin(), sorted.end());
    sortIgnoringCase(sorted);
    std::vector<std::string_view> expected(names.begin(), names.end());
    std::sort(expected.begin(), expected.end(), lessIgnoringCase);
    EXPECT_EQ(sorted, expected);
}

}  // namespace
}  // namespace qmel
