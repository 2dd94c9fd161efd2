#include "core/Errors.h"
#include "support/TempDir.h"
#include "ui/browser/PathCheck.h"

#include <gtest/gtest.h>

namespace qmel {
namespace {

using test::native;
using test::onPlatform;
using test::ScopedCurrentDirectory;
using test::TempDir;
using test::withPlatformSeparators;

class PathCheckTest : public ::testing::Test {
protected:
    PathCheckTest() : inTree_(tree.path())
    {
        tree.write("roms/tetris.gb", "rom");
        tree.write("top.gb", "rom");
        tree.makeDirectory("[lit]");
        tree.makeDirectory("lit");
        tree.makeDirectory("-dash dir");
    }

    TempDir tree;
    Platform& platform = systemPlatform();

private:
    ScopedCurrentDirectory inTree_;
};

TEST_F(PathCheckTest, FindsTheDirectoryTheTextNames)
{
    struct Case {
        std::string text;
        std::string directory;  // below the tree; "/" alone for the root
    };
    const Case cases[] = {
        {tree / "roms", "/roms"},
        {"roms", "/roms"},
        {"roms/", "/roms"},
        {"roms/../roms", "/roms"},
        {"[roms]", "/roms"},      // no directory literally so named: the bracketed name
        {"[lit]", "/[lit]"},      // one literally so named wins
        {tree / "roms/tetris.gb", "/roms"},  // an existing file is dropped
        {"top.gb", ""},
        {"roms/*.gb", "/roms"},   // a wildcard is dropped, whether it matches or not
        {"roms/nosuch?.gbc", "/roms"},
        {"*", ""},
        {"-dash dir", "/-dash dir"},
    };
    for (const auto& c : cases) {
        const std::string text = withPlatformSeparators(c.text);
        SCOPED_TRACE(text);
        const CheckedPath checked = checkPath(platform, text);
        EXPECT_EQ(checked.directory, tree.path() + withPlatformSeparators(c.directory));
        EXPECT_EQ(checked.volumeRoot, platform.volumeRootOf(checked.directory));
        EXPECT_EQ(platform.currentDirectory(), tree.path());
    }
    EXPECT_EQ(checkPath(platform, native("/")).directory, native("/"));
}

TEST_F(PathCheckTest, FailsWithTheUsersErrorCodeAndRestoresTheDirectory)
{
    struct Case {
        std::string text;
        int code;  // the platform's own code for the user
        std::string message;
    };
    const Case cases[] = {
        {"nosuch", 2, "File not found"},
        // Windows tells a missing path from a missing file.
        {tree / "nosuch/deeper", onPlatform(2, 3), onPlatform("File not found", "Invalid filename")},
        {"roms\n", onPlatform(2, 123), onPlatform("File not found", "I/O error 123")},  // the line break belongs to the name
        {"[nosuch]", 2, "File not found"},
        {"roms/tetris.gb/save", 3, "Invalid filename"},  // a file on the way
        // Too long a name: passed through as the platform's code.
        {std::string(300, 'x'), onPlatform(36, 206), onPlatform("I/O error 36", "I/O error 206")},
    };
    for (const auto& c : cases) {
        const std::string text = withPlatformSeparators(c.text);
        SCOPED_TRACE(text);
        try {
            checkPath(platform, text);
            ADD_FAILURE() << "no failure";
        } catch (const EInOutError& failure) {
            EXPECT_EQ(failure.errorCode(), c.code);
            EXPECT_EQ(failure.message(), c.message);
        }
        EXPECT_EQ(platform.currentDirectory(), tree.path());
    }
}

}  // namespace
}  // namespace qmel
