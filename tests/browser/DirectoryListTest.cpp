/*
 * Exercises the browser's directory list against a real temporary tree. Each test builds files
 * under tree and calls start() for a RomBrowser, then drives setDirectory, openRow or
 * moveSelection. It then checks together the list, the file list, the platform's current
 * directory, the edit text and the recorded change events. The expectations fix an order: the list
 * rebuilds, the file list follows, and only then is one change recorded, while a failure must
 * leave all of them as they were. platform.listings counts directory reads, so tests can show that
 * nothing was read again.
 */
#include "core/Errors.h"
#include "tests/browser/BrowserFixture.h"
#include "ui/browser/PathRules.h"
#include "ui/browser/RowText.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qmel {
namespace {

using test::BrowserFixture;

// The tree root holds exactly two subdirectories, games and roms, which the first test expects;
// games/gb holds one ROM beside a save directory.
class DirectoryListTest : public BrowserFixture {
protected:
    DirectoryListTest()
    {
        tree.write("games/gb/tetris.gb", "rom");
        tree.makeDirectory("games/gb/save");
        tree.write("roms/zelda.gbc", "rom");
    }
};

// start() alone must leave both lists on the tree root and record no change, with the default mask
// in the edit.
TEST_F(DirectoryListTest, StartsInTheCurrentDirectoryWithoutAnEvent)
{
    RomBrowser& b = start();
    EXPECT_EQ(b.directoryList().directory(), tree.path());
    EXPECT_EQ(b.fileList().directory(), tree.path());
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(edit.text, "*.zip;*.gb;*.gbc");
    EXPECT_EQ(subdirectoryNames(), (std::vector<std::string>{"games", "roms"}));
}

// The file list in games/gb shows only tetris.gb because save is a directory, and save is the only
// subdirectory row.
TEST_F(DirectoryListTest, SetDirectoryMovesEverythingAndRaisesOnChangeOnceAfterTheFileList)
{
    RomBrowser& b = start();
    b.directoryList().setDirectory(tree / "games/gb");

    const std::string gb = tree / "games/gb";
    EXPECT_EQ(platform.currentDirectory(), gb);
    EXPECT_EQ(b.directoryList().directory(), gb);
    EXPECT_EQ(b.fileList().directory(), gb);
    EXPECT_EQ(b.fileList().rows(), std::vector<std::string>{"tetris.gb"});
    EXPECT_EQ(edit.text, "*.zip;*.gb;*.gbc");
    EXPECT_EQ(changes, std::vector<std::string>{gb});  // once, with the file list already there
    EXPECT_EQ(subdirectoryNames(), std::vector<std::string>{"save"});
}

TEST_F(DirectoryListTest, SetDirectoryToTheDirectoryShownDoesNothing)
{
    RomBrowser& b = start();
    const int listingsBefore = platform.listings;
    // Both the shown path and the empty string count as the directory already shown; the listings
    // check after the loop proves the disk is not read again either.
    for (const std::string& text : {tree.path(), std::string()}) {
        SCOPED_TRACE(text);
        b.directoryList().setDirectory(text);
        EXPECT_TRUE(changes.empty());
    }
    EXPECT_EQ(platform.listings, listingsBefore);  // nothing is read again
}

TEST_F(DirectoryListTest, FailedSetDirectoryChangesNothing)
{
    RomBrowser& b = start();
    // Moving to roms and selecting its only file gives a state that a failed call could disturb:
    // row 0 selected and zelda.gbc in the edit.
    b.directoryList().setDirectory(tree / "roms");
    b.fileList().select(0);
    const auto rowsBefore = b.directoryList().rows().size();
    changes.clear();

    // One path that does not exist and one that passes through a file; both must throw
    // EInOutError.
    EXPECT_THROW(b.directoryList().setDirectory(tree / "nosuch"), EInOutError);
    EXPECT_THROW(b.directoryList().setDirectory(tree / "roms/zelda.gbc/x"), EInOutError);

    // After both failures every value checked here is the one from before, and no change was
    // recorded.
    EXPECT_EQ(platform.currentDirectory(), tree / "roms");
    EXPECT_EQ(b.directoryList().directory(), tree / "roms");
    EXPECT_EQ(b.directoryList().rows().size(), rowsBefore);
    EXPECT_EQ(b.fileList().directory(), tree / "roms");
    EXPECT_EQ(b.fileList().selectedRow(), 0u);
    EXPECT_EQ(edit.text, "zelda.gbc");
    EXPECT_TRUE(changes.empty());
}

TEST_F(DirectoryListTest, RebuildGivesAncestorsCurrentRowAndSubdirectoriesWithTheirIndentation)
{
    RomBrowser& b = start();
    b.directoryList().setDirectory(tree / "games");
    const auto& list = b.directoryList();
    // components lists the names below "/", so the rows are "/", one row per component with the
    // last one Current, then the one subdirectory gb. If the tree were /tmp/t, the components
    // would be tmp, t and games, giving 5 rows.
    const auto components = pathComponents(list.directory());
    const auto& rows = list.rows();
    ASSERT_EQ(rows.size(), components.size() + 2);  // "/", the components, one subdirectory

    EXPECT_EQ(rows[0].name, "/");
    for (std::size_t i = 0; i < components.size(); ++i) {
        EXPECT_EQ(rows[i + 1].name, components[i]);
        EXPECT_EQ(rows[i + 1].kind, i + 1 == components.size() ? DirectoryRowKind::Current : DirectoryRowKind::Ancestor);
    }
    EXPECT_EQ(rows[0].kind, DirectoryRowKind::Ancestor);
    // Row i of the ancestor and current rows draws its glyph at 2 + 4i, so "/" is at 2 and the
    // first component at 6.
    for (std::size_t i = 0; i <= components.size(); ++i)
        EXPECT_EQ(list.glyphX(i), 2 + 4 * static_cast<int>(i));
    EXPECT_EQ(rows.back().name, "gb");
    EXPECT_EQ(rows.back().kind, DirectoryRowKind::Subdirectory);
    // A subdirectory sits one step deeper than the current row. For /tmp/t/games directoryLevel is
    // 3, so 6 + 4 × 3 = 18, which is 2 + 4 × 4, one step past the current row's 14.
    EXPECT_EQ(list.glyphX(rows.size() - 1), 6 + 4 * directoryLevel(list.directory()));
    EXPECT_EQ(list.selectedRow(), components.size());  // the current row
}

TEST_F(DirectoryListTest, EachRowIsDescribedByItsKindAndLevelForAScreenReader)
{
    RomBrowser& b = start();
    b.directoryList().setDirectory(tree / "games");
    const auto& list = b.directoryList();
    const std::size_t current = pathComponents(list.directory()).size();  // after "/"
    ASSERT_EQ(list.rows().size(), current + 2);
    // Levels count from 1 at the "/" row, so row i reads level i + 1 whatever its kind.
    EXPECT_EQ(directoryRowDescription(list, 0), "open folder, level 1");
    EXPECT_EQ(directoryRowDescription(list, 1), "open folder, level 2");
    EXPECT_EQ(directoryRowDescription(list, current), "current folder, level " + std::to_string(current + 1));
    EXPECT_EQ(directoryRowDescription(list, current + 1), "subfolder, level " + std::to_string(current + 2));

    b.directoryList().setDirectory("/");
    EXPECT_EQ(directoryRowDescription(list, 0), "current folder, level 1");
    // The root may have no subdirectories on the machine running the test, so the subfolder row is
    // checked only when one exists.
    if (list.rows().size() > 1) {
        EXPECT_EQ(directoryRowDescription(list, 1), "subfolder, level 2");
    }
}

TEST_F(DirectoryListTest, TheRootIsASingleCurrentRow)
{
    RomBrowser& b = start();
    b.directoryList().setDirectory("/");
    const auto& rows = b.directoryList().rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].name, "/");
    EXPECT_EQ(rows[0].kind, DirectoryRowKind::Current);
    EXPECT_EQ(b.directoryList().selectedRow(), 0u);
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].kind, DirectoryRowKind::Subdirectory);
    if (rows.size() > 1) {
        // At the root directoryLevel is 1, so a subdirectory's glyph lands at 6 + 4 × 1 = 10.
        EXPECT_EQ(b.directoryList().glyphX(1), 10);
    }
}

TEST_F(DirectoryListTest, SubdirectoriesKeepTheirExactBytesAndSkipHiddenAndSystemEntries)
{
    // Names with a leading blank, punctuation, a line break or a byte above 0x7F must come back
    // unchanged. The hidden directory, the fifo, the broken and looping links and the link to a
    // file are left out, but the link to a directory is listed.
    for (const char* name : {"caf\xE9", "new\nline", "quo\"te", "-dash", "*star", " blank", "Roms", "ROMS", ".hidden"})
        tree.makeDirectory(std::string("odd/") + name);
    tree.write("odd/file.gb", "rom");
    ASSERT_EQ(symlink("Roms", (tree / "odd/link-to-dir").c_str()), 0);
    ASSERT_EQ(symlink("file.gb", (tree / "odd/link-to-file").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (tree / "odd/broken").c_str()), 0);
    ASSERT_EQ(symlink("loop", (tree / "odd/loop").c_str()), 0);
    ASSERT_EQ(mkfifo((tree / "odd/fifo").c_str(), 0600), 0);

    RomBrowser& b = start();
    // Rows sort ignoring ASCII case: the blank (0x20), '*' and '-' come before the letters. ROMS
    // precedes Roms because once case is ignored, 'O' (0x4F) is below 'o'.
    b.directoryList().setDirectory(tree / "odd");
    // On this case-sensitive volume "Roms" and "ROMS" are two directories.
    EXPECT_EQ(subdirectoryNames(), (std::vector<std::string>{" blank", "*star", "-dash", "caf\xE9", "link-to-dir",
                                                             "new\nline", "quo\"te", "ROMS", "Roms"}));
}

TEST_F(DirectoryListTest, ACaseInsensitiveVolumeShowsOneRowForNamesEqualButForCase)
{
    tree.makeDirectory("odd/Roms");
    tree.makeDirectory("odd/ROMS");
    tree.makeDirectory("odd/save");
    // The accessor checks below confirm that these flags make the volume not case-sensitive but
    // case-preserving.
    platform.flags = CaseFlags{false, true};
    RomBrowser& b = start();
    b.directoryList().setDirectory(tree / "odd");
    // Roms and ROMS collapse into one row, shown as ROMS.
    EXPECT_EQ(subdirectoryNames(), (std::vector<std::string>{"ROMS", "save"}));
    EXPECT_FALSE(b.directoryList().caseSensitive());
    EXPECT_TRUE(b.directoryList().preservesCase());

    // The directory shown, in other letter case, is the same directory there.
    changes.clear();
    // ODD, compared with odd without regard to case, counts as the directory already shown, so no
    // change is raised.
    b.directoryList().setDirectory(tree / "ODD");
    EXPECT_TRUE(changes.empty());
}

// With the default flags, GB and gb are two directories: each move lists only its own ROM and each
// records a change.
TEST_F(DirectoryListTest, DirectoriesDifferingOnlyInCaseAreTwoOnACaseSensitiveVolume)
{
    tree.write("case/GB/upper.gb", "rom");
    tree.write("case/gb/lower.gb", "rom");
    RomBrowser& b = start();
    b.directoryList().setDirectory(tree / "case/GB");
    ASSERT_EQ(b.fileList().rows(), std::vector<std::string>{"upper.gb"});
    b.directoryList().setDirectory(tree / "case/gb");
    EXPECT_EQ(b.directoryList().directory(), tree / "case/gb");
    EXPECT_EQ(b.fileList().rows(), std::vector<std::string>{"lower.gb"});
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(DirectoryListTest, OpeningARowEntersItsPath)
{
    tree.makeDirectory("games/gb/caf\xE9");
    RomBrowser& b = start();
    auto& list = b.directoryList();
    const std::string gb = tree / "games/gb";
    // Row 0 is "/", so the component count of gb is also the index of its Current row.
    const auto depth = pathComponents(gb).size();  // index of the current row

    struct Case {
        std::string name;
        std::size_t row;
        std::string expected;
    };
    const Case cases[] = {
        {"first row", 0, "/"},
        {"ancestor", 1, "/" + pathComponents(gb)[0]},
        {"parent", depth - 1, tree / "games"},
        {"subdirectory", depth + 1, gb + "/caf\xE9"},  // "caf\xE9" sorts before "save"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts again from gb with changes cleared, so each openRow is judged alone
        // and must record exactly the entered path once.
        list.setDirectory(gb);
        changes.clear();
        list.openRow(c.row);
        EXPECT_EQ(list.directory(), c.expected);
        EXPECT_EQ(platform.currentDirectory(), c.expected);
        EXPECT_EQ(changes, std::vector<std::string>{c.expected});
    }

    list.setDirectory(gb);
    changes.clear();
    // Opening the Current row behaves like setting the directory already shown: no move and no
    // change.
    list.openRow(depth);  // the current row
    EXPECT_EQ(list.directory(), gb);
    EXPECT_TRUE(changes.empty());
}

TEST_F(DirectoryListTest, MovingTheSelectionOnlyMovesTheSelection)
{
    RomBrowser& b = start();
    // Row 0 ("/") is highlighted but not entered.
    b.directoryList().moveSelection(0);
    EXPECT_EQ(b.directoryList().selectedRow(), 0u);
    EXPECT_EQ(b.directoryList().directory(), tree.path());
    EXPECT_EQ(platform.currentDirectory(), tree.path());
    EXPECT_TRUE(changes.empty());
}

TEST_F(DirectoryListTest, ADirectoryThatVanishesBeforeTheFileListFollowsLeavesTheFileListAndOnChange)
{
    RomBrowser& b = start();
    b.directoryList().setDirectory(tree / "roms");
    changes.clear();
    tree.makeDirectory("doomed");
    // The list's repaint comes between its rebuild and the file list's move.
    b.directoryList().setObservers({{}, [&] { rmdir((tree / "doomed").c_str()); }, {}});

    // The rebuild for doomed succeeds, then the repaint observer removes it, so the failure comes
    // from the file list's move: code 2, with the path in the message.
    try {
        b.directoryList().setDirectory(tree / "doomed");
        ADD_FAILURE() << "no failure";
    } catch (const EInOutError& failure) {
        EXPECT_EQ(failure.errorCode(), 2);
        EXPECT_EQ(failure.message(), "File not found: " + tree / "doomed");
    }
    // The directory list stays on doomed, while the file list keeps roms and its rows; no change
    // is recorded because the file list never arrived.
    EXPECT_EQ(b.directoryList().directory(), tree / "doomed");
    EXPECT_EQ(b.fileList().directory(), tree / "roms");
    EXPECT_EQ(b.fileList().rows(), std::vector<std::string>{"zelda.gbc"});
    EXPECT_TRUE(changes.empty());
}

// Root passes every permission check, so the denied access is tried by an
// unprivileged child process.
TEST_F(DirectoryListTest, AnUnreadableDirectoryIsReportedAsDeniedAccess)
{
    tree.makeDirectory("locked/inner");
    // The tree at 0755 lets another user reach locked, while locked at 0700 bars that user from
    // going further in.
    ASSERT_EQ(chmod(tree.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod((tree / "locked").c_str(), 0700), 0);
    RomBrowser& b = start();

    // Returns the thrown code when the failure left the list on the tree root with no change, 90
    // when it did not, and 91 when nothing threw, so the result can leave a child process as its
    // exit status.
    auto attempt = [&]() -> int {
        try {
            b.directoryList().setDirectory(tree / "locked/inner");
        } catch (const EInOutError& failure) {
            if (b.directoryList().directory() != tree.path() || !changes.empty())
                return 90;
            return failure.errorCode();
        }
        return 91;
    };
    if (geteuid() != 0) {
        // A non-root user is barred by mode 0 on locked and tries in this process.
        ASSERT_EQ(chmod((tree / "locked").c_str(), 0), 0);
        EXPECT_EQ(attempt(), 5);
        return;
    }
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The group is dropped before the user, because after setuid the process could no longer
        // change its group; 92 marks a failure to drop either.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(92);
        _exit(attempt());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
}

}  // namespace
}  // namespace qmel
