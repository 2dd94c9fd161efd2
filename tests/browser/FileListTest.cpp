/*
 * Tests the file list, mostly through startIn, which starts the browser and moves the directory
 * list so the file list follows it. The roms folder holds three matching ROMs, a text file, a
 * hidden ROM and a directory whose name matches the mask. Tests check which names are listed and
 * in what order, how each mask piece is searched, and how select and doubleClick report names to
 * the edit. Through platform.listings they also check when the disk is read.
 */
#include "tests/browser/BrowserFixture.h"

#include "platform/dos/DosNames.h"

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace qmel {
namespace {

using test::BrowserFixture;

class FileListTest : public BrowserFixture {
protected:
    FileListTest()
    {
        for (const char* name : {"tetris.gb", "ROMS.ZIP", "Zelda.GBC", "notes.txt", ".game.gb"})
            tree.write(std::string("roms/") + name, "rom");
        tree.makeDirectory("roms/SAVE.GB");
    }

    // The returned list already follows directory.
    FileList& startIn(const std::string& directory)
    {
        RomBrowser& b = start();
        b.directoryList().setDirectory(directory);
        return b.fileList();
    }
};

TEST_F(FileListTest, ListsTheMatchingFilesSortedWithoutHiddenFilesAndDirectories)
{
    FileList& files = startIn(tree / "roms");
    // Only the three regular ROMs pass: .game.gb is hidden, SAVE.GB is a directory and notes.txt
    // misses the mask; order ignores case, and no row is selected yet.
    EXPECT_EQ(files.rows(), (std::vector<std::string>{"ROMS.ZIP", "tetris.gb", "Zelda.GBC"}));
    EXPECT_FALSE(files.selectedRow());
    EXPECT_EQ(edit.text, "*.zip;*.gb;*.gbc");
}

TEST_F(FileListTest, ListsOddNamesAndLinkedFilesButNoSystemEntries)
{
    for (const char* name : {"caf\xE9.gb", "new\nline.gb", "quo\"te.gb", "-dash.gb", "*star.gb", "a b.gbc"})
        tree.write(std::string("odd/") + name, "rom");
    ASSERT_EQ(symlink("a b.gbc", (tree / "odd/link.gb").c_str()), 0);
    ASSERT_EQ(symlink("nowhere.gb", (tree / "odd/broken.gb").c_str()), 0);
    ASSERT_EQ(symlink("loop.gb", (tree / "odd/loop.gb").c_str()), 0);
    ASSERT_EQ(mkfifo((tree / "odd/fifo.gb").c_str(), 0600), 0);
    tree.write("odd/readonly.gb", "rom");
    ASSERT_EQ(chmod((tree / "odd/readonly.gb").c_str(), 0444), 0);

    // Though every name ends in .gb, the fifo and the broken and looping links are left out; the
    // read-only file and link.gb, which points at a file, are listed.
    FileList& files = startIn(tree / "odd");
    EXPECT_EQ(files.rows(), (std::vector<std::string>{"*star.gb", "-dash.gb", "a b.gbc", "caf\xE9.gb", "link.gb",
                                                      "new\nline.gb", "quo\"te.gb", "readonly.gb"}));
}

TEST_F(FileListTest, ALinkMadeForARunningDosStartIsNoRom)
{
    tree.write("dos/Tetris (World).gb", "rom");
    tree.write("dos/Zelda [!].gb", "rom");
    const std::string own = hashedShortName("Tetris (World).gb");
    // A link is dropped only when it bears the hashed name of its own target and lies beside it;
    // each other link in the list breaks one of these conditions.
    const std::string zeldas = hashedShortName("Zelda [!].gb");
    // name, target: only the first is the launcher's.
    const std::pair<std::string, std::string> links[] = {
        {own, "Tetris (World).gb"},
        {zeldas, "Tetris (World).gb"},                      // another ROM's name
        {own.substr(0, 4) + "x.gb", "Tetris (World).gb"},  // not the hashed name
        {hashedShortName("../dos/Zelda [!].gb"), "../dos/Zelda [!].gb"},  // not beside its target
    };
    for (const auto& [name, target] : links)
        ASSERT_EQ(symlink(target.c_str(), (tree / ("dos/" + name)).c_str()), 0) << name;
    // A file of the user's that bears such a name is listed.
    tree.write("files/Tetris (World).gb", "rom");
    // In files, a regular file with the hashed name belongs to the user and stays listed.
    tree.write("files/" + own, "the user's own");

    FileList& files = startIn(tree / "dos");
    std::vector<std::string> rows(files.rows().begin(), files.rows().end());
    std::vector<std::string> shown = {"Tetris (World).gb", "Zelda [!].gb", zeldas, links[2].first, links[3].first};
    // Both sides are compared sorted, so the test does not depend on where the hashed names fall
    // in the list's order.
    std::sort(rows.begin(), rows.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(rows, shown);
    browser().directoryList().setDirectory(tree / "files");
    EXPECT_EQ(files.rows(), (std::vector<std::string>{"Tetris (World).gb", own}));
}

TEST_F(FileListTest, EachMaskPieceIsSearchedAsWritten)
{
    struct Case {
        std::string mask;
        std::vector<std::string> rows;
    };
    // Each piece is searched on its own and the hits are joined, so tetris.gb matches both pieces
    // of the first mask and appears twice. In the second mask ROMS.ZIP still precedes Zelda.GBC,
    // even though *.GBC comes first.
    const Case cases[] = {
        {"*.gb;tetris.*", {"tetris.gb", "tetris.gb"}},  // a file matching two pieces is listed twice
        {"*.GBC;*.zip", {"ROMS.ZIP", "Zelda.GBC"}},       // the order of the pieces does not show
        {" *.gb", {}},                                    // blanks belong to the pattern
        {";;", {}},                                       // empty pieces find nothing
        {"*.*", {"notes.txt", "ROMS.ZIP", "tetris.gb", "Zelda.GBC"}},
        {"t?tris.gb", {"tetris.gb"}},
    };
    FileList& files = startIn(tree / "roms");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        const int listingsBefore = platform.listings;
        files.setMask(c.mask);
        EXPECT_EQ(files.rows(), c.rows);
        // One directory read serves the whole mask, and the edit shows the mask as given.
        EXPECT_EQ(platform.listings, listingsBefore + 1);  // one read, whatever the pieces
        EXPECT_EQ(edit.text, c.mask);
    }
}

TEST_F(FileListTest, AnEmptyDirectoryListsNothingAndShowsTheMask)
{
    tree.makeDirectory("empty");
    FileList& files = startIn(tree / "empty");
    EXPECT_TRUE(files.rows().empty());
    EXPECT_EQ(edit.text, "*.zip;*.gb;*.gbc");
}

TEST_F(FileListTest, TheSelectionReportKeepsTextTypedSinceTheRowLastReported)
{
    FileList& files = startIn(tree / "roms");
    const std::size_t tetris = 1, zelda = 2;

    // select writes a name to the edit only for a row other than the last reported one.
    // Reselecting tetris after typing keeps the text, but going to zelda and back reports tetris
    // again.
    files.select(tetris);
    EXPECT_EQ(edit.text, "tetris.gb");
    EXPECT_EQ(files.lastReportedRow(), tetris);

    edit.type("TEST.GB");
    files.select(tetris);
    EXPECT_EQ(edit.text, "TEST.GB");

    files.select(zelda);
    EXPECT_EQ(edit.text, "Zelda.GBC");
    files.select(tetris);
    EXPECT_EQ(edit.text, "tetris.gb");
    EXPECT_EQ(platform.currentDirectory(), tree / "roms");
}

TEST_F(FileListTest, SelectingReadsNothingFromTheDisk)
{
    FileList& files = startIn(tree / "roms");
    const int listingsBefore = platform.listings;
    // Selection and double click work on the rows already read.
    files.select(0);
    files.select(2);
    files.doubleClick(1);
    EXPECT_EQ(platform.listings, listingsBefore);
}

TEST_F(FileListTest, ADoubleClickReportsTheRowThenRunsTheHandlerOnce)
{
    FileList& files = startIn(tree / "roms");
    files.select(0);
    // doubleClickEdits records the edit at each handler run; the first double click on row 2
    // reports Zelda.GBC before the handler runs.
    files.doubleClick(2);
    EXPECT_EQ(doubleClickEdits, std::vector<std::string>{"Zelda.GBC"});

    // On the row already reported, typed text stays and goes to the handler.
    edit.type("typed.gb");
    files.doubleClick(2);
    EXPECT_EQ(doubleClickEdits, (std::vector<std::string>{"Zelda.GBC", "typed.gb"}));
}

TEST_F(FileListTest, NamesThatAreNotUtf8ReachTheEditWithTheirExactBytes)
{
    tree.write("odd/caf\xE9.gb", "rom");
    FileList& files = startIn(tree / "odd");
    files.doubleClick(0);
    EXPECT_EQ(edit.text, "caf\xE9.gb");
    EXPECT_EQ(doubleClickEdits, std::vector<std::string>{"caf\xE9.gb"});
}

TEST_F(FileListTest, ARefreshAfterAChangeOfDirectoryShowsTheMaskAgain)
{
    tree.write("more/pokemon.gb", "rom");
    FileList& files = startIn(tree / "roms");
    files.select(1);
    // The change of directory drops the selection and the last reported row and puts the mask back
    // in the edit.
    browser().directoryList().setDirectory(tree / "more");
    EXPECT_EQ(files.rows(), std::vector<std::string>{"pokemon.gb"});
    EXPECT_FALSE(files.selectedRow());
    EXPECT_FALSE(files.lastReportedRow());
    EXPECT_EQ(edit.text, "*.zip;*.gb;*.gbc");
}

TEST_F(FileListTest, EachFolderShowsExactlyItsOwnNamesWhateverTheFolderBefore)
{
    // A folder like the last in size takes its rows into the last rows'
    // memory; a much smaller or a larger one gets memory of its own.
    const auto names = [](const std::string& stem, int count) {
        std::vector<std::string> made;
        for (int i = 0; i < count; ++i)
            made.push_back(stem + std::to_string(10 + i) + ".gb");
        return made;
    };
    // Sizes run 20, 15, 1, 14, 30, so every step described above is taken; each folder is checked
    // after the move and again after refresh.
    const std::pair<std::string, std::vector<std::string>> folders[] = {
        {"twenty", names("alpha_", 20)},
        {"fifteen", names("beta_gamma_", 15)},
        {"one", names("z", 1)},
        {"fourteen", names("delta_", 14)},
        {"thirty", names("epsilon_", 30)},
    };
    for (const auto& [folder, rows] : folders) {
        for (const std::string& name : rows)
            tree.write(folder + "/" + name, "rom");
    }
    FileList& files = startIn(tree / "roms");
    for (const auto& [folder, rows] : folders) {
        browser().directoryList().setDirectory(tree / folder);
        EXPECT_EQ(files.rows(), rows) << folder;
        files.refresh();
        EXPECT_EQ(files.rows(), rows) << folder << ", read again";
    }
}

TEST_F(FileListTest, FollowingTheDirectoryShownAgainReadsNothing)
{
    FileList& files = startIn(tree / "roms");
    const int listingsBefore = platform.listings;
    // Following the directory already shown reads nothing.
    files.directoryChange(tree / "roms");
    EXPECT_EQ(platform.listings, listingsBefore);
}

TEST_F(FileListTest, NothingIsListedBeforeTheWindowExists)
{
    tree.write("here.gb", "rom");
    // A FileList built directly reads nothing until createWindow, and then lists here.gb from the
    // directory the fixture runs in.
    FileList files(platform, edit);
    EXPECT_TRUE(files.rows().empty());
    EXPECT_EQ(platform.listings, 0);
    files.createWindow();
    EXPECT_EQ(files.rows(), std::vector<std::string>{"here.gb"});
}

}  // namespace
}  // namespace qmel
