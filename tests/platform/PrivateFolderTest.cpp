// A folder of QMel's own that a run used in place of a folder others may
// write: what the program wrote there goes back, but never over a file that
// changed meanwhile, and what cannot go back stays.

#include "platform/posix/PrivateFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace qmel {
namespace {

using test::TempDir;
using Strings = std::vector<std::string>;

class PrivateFolders : public testing::Test {
protected:
    void SetUp() override
    {
        dir.makeDirectory("private");
        dir.makeDirectory("roms");
        privateDirectory = open((dir / "private").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        roms = open((dir / "roms").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(privateDirectory, 0);
        ASSERT_GE(roms, 0);
    }
    void TearDown() override
    {
        close(privateDirectory);
        close(roms);
    }

    // Copies roms/name in, as a start does.
    void copyIn(PrivateFolder& folder, const std::string& name, bool returnChanges)
    {
        const int fd = openat(roms, name.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(copyInto(folder, fd, name, returnChanges), "");
        close(fd);
    }

    void returnIt(const PrivateFolder& folder)
    {
        returnPrivateFolder(folder.parent, folder.name.c_str(), folder.folder, folder.original,
                            folder.copied.data(), folder.copied.size());
        close(folder.folder);
    }

    TempDir dir;
    int privateDirectory = -1;
    int roms = -1;
};

TEST_F(PrivateFolders, WhatTheProgramWroteGoesBackAndTheFolderGoes)
{
    dir.write("roms/TETRIS.GB", "rom");
    dir.write("roms/TETRIS.SAV", "old save");
    std::string failure;
    PrivateFolder folder = makePrivateFolder(privateDirectory, dir / "private", roms, failure);
    ASSERT_GE(folder.folder, 0) << failure;
    copyIn(folder, "TETRIS.GB", false);
    copyIn(folder, "TETRIS.SAV", true);
    dir.write("private/" + folder.name + "/TETRIS.GB", "the program changed the rom");
    dir.write("private/" + folder.name + "/TETRIS.SAV", "new save");
    dir.write("private/" + folder.name + "/TETRIS.ST1", "new state");
    returnIt(folder);
    EXPECT_EQ(test::readBytes(dir / "roms/TETRIS.GB"), "rom");
    EXPECT_EQ(test::readBytes(dir / "roms/TETRIS.SAV"), "new save");
    EXPECT_EQ(test::readBytes(dir / "roms/TETRIS.ST1"), "new state");
    EXPECT_EQ(test::listNames(dir / "private"), Strings{});
}

TEST_F(PrivateFolders, NothingGoesOverAFileThatChangedMeanwhileAndNothingIsLost)
{
    dir.write("roms/TETRIS.SAV", "old save");
    std::string failure;
    PrivateFolder folder = makePrivateFolder(privateDirectory, dir / "private", roms, failure);
    ASSERT_GE(folder.folder, 0) << failure;
    copyIn(folder, "TETRIS.SAV", true);
    // While the program runs: the save changes beside the ROM, and a file
    // takes the name the program's new file has.
    dir.write("roms/TETRIS.SAV", "changed meanwhile");
    dir.write("roms/TETRIS.ST1", "someone else's");
    dir.write("private/" + folder.name + "/TETRIS.SAV", "new save");
    dir.write("private/" + folder.name + "/TETRIS.ST1", "new state");
    returnIt(folder);
    EXPECT_EQ(test::readBytes(dir / "roms/TETRIS.SAV"), "changed meanwhile");
    EXPECT_EQ(test::readBytes(dir / "roms/TETRIS.ST1"), "someone else's");
    ASSERT_EQ(test::listNames(dir / "private"), Strings{folder.name});
    EXPECT_EQ(test::listNames(dir / "private/" + folder.name), (Strings{"TETRIS.SAV", "TETRIS.ST1"}));
    EXPECT_EQ(test::readBytes(dir / "private/" + folder.name + "/TETRIS.SAV"), "new save");
    EXPECT_EQ(test::readBytes(dir / "private/" + folder.name + "/TETRIS.ST1"), "new state");
}

}  // namespace
}  // namespace qmel
