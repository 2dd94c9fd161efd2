/*
 * Checks that checkPath resolves a symbolic link to the directory it points at, while the
 * process's current directory stays the tree.
 */
#include "support/TempDir.h"
#include "ui/browser/PathCheck.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace qmel {
namespace {

TEST(PathCheckPosix, ALinkNamesTheDirectoryItLeadsTo)
{
    test::TempDir tree;
    tree.makeDirectory("roms");
    ASSERT_EQ(symlink("roms", (tree / "link").c_str()), 0);
    test::ScopedCurrentDirectory inTree(tree.path());
    EXPECT_EQ(checkPath(systemPlatform(), "link").directory, tree / "roms");
    EXPECT_EQ(systemPlatform().currentDirectory(), tree.path());
}

}  // namespace
}  // namespace qmel
