// The Win32 layer on a real (Wine) Windows: current directories per drive,
// searches, error codes, settings files and starts. A drive that is not
// ready is the one thing put in by hand: Wine never reports one.

#include "platform/win32/Win32Platform.h"

#include "support/Recorder.h"
#include "support/TempDir.h"
#include "support/win32/ProcessState.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace qmel {
namespace {

using test::TempDir;
using test::osCurrentDirectory;

// Fixture for each test: a fresh temporary tree, and `back`, which restores the process's current
// directory at the end, because changeDirectory moves the real OS current directory (checked
// through osCurrentDirectory). Members are destroyed in reverse order, so `back` restores the
// directory before `dir` removes the tree.
class Win32PlatformTest : public ::testing::Test {
protected:
    TempDir dir;
    test::ScopedCurrentDirectory back{osCurrentDirectory()};
    Win32Platform platform;
};

// changeDirectory takes absolute paths, "..", and "\\". The path "\\" means the root of the
// current drive. For example, from "C:\\...\\ROMS" it gives "C:\\", which is the first three
// characters of the temporary path. That is also what volumeRootOf returns for it.
TEST_F(Win32PlatformTest, ChangesAndReportsTheCurrentDirectoryWithBackslashes)
{
    dir.makeDirectory("ROMS/GB");
    ASSERT_EQ(platform.changeDirectory(dir / "ROMS/GB"), 0);
    EXPECT_EQ(platform.currentDirectory(), dir / "ROMS/GB");
    EXPECT_EQ(osCurrentDirectory(), dir / "ROMS/GB");
    ASSERT_EQ(platform.changeDirectory(".."), 0);
    EXPECT_EQ(platform.currentDirectory(), dir / "ROMS");
    // From the root of the current drive.
    ASSERT_EQ(platform.changeDirectory("\\"), 0);
    EXPECT_EQ(platform.currentDirectory(), dir.path().substr(0, 3));
    EXPECT_EQ(platform.volumeRootOf(dir.path()), dir.path().substr(0, 3));
}

TEST_F(Win32PlatformTest, ABareDriveEntersTheDirectoryLastCurrentOnIt)
{
    dir.makeDirectory("ROMS");
    ASSERT_EQ(platform.changeDirectory(dir / "ROMS"), 0);
    ASSERT_EQ(platform.changeDirectory("Z:\\"), 0);
    const std::string drive = dir.path().substr(0, 2);
    // If the test tree were on Z:, changing to "Z:\\" would leave its drive, and the remembered
    // directory would not be checked.
    ASSERT_NE(drive, "Z:");  // the test tree lies on C:, the build tree on Z:

    EXPECT_EQ(platform.changeDirectory(drive), 0);
    EXPECT_EQ(platform.currentDirectory(), dir / "ROMS");
    ASSERT_EQ(platform.changeDirectory("z:"), 0);
    EXPECT_EQ(platform.currentDirectory(), "Z:\\");
    EXPECT_EQ(platform.enterVolume(dir.path().substr(0, 3)), 0);
    EXPECT_EQ(platform.currentDirectory(), dir / "ROMS");
    // A drive-relative path goes on from there.
    dir.makeDirectory("ROMS/GB");
    ASSERT_EQ(platform.changeDirectory("Z:\\"), 0);
    EXPECT_EQ(platform.changeDirectory(drive + "GB"), 0);
    EXPECT_EQ(platform.currentDirectory(), dir / "ROMS/GB");
}

// The remembered directory of C: is deleted while Z: is current. enterVolume then has nothing to
// return to, so it falls back to the volume's root and still reports success.
TEST_F(Win32PlatformTest, AVolumeWhoseRememberedDirectoryHasGoneIsEnteredAtItsRoot)
{
    dir.makeDirectory("GONE");
    ASSERT_EQ(platform.changeDirectory(dir / "GONE"), 0);
    ASSERT_EQ(platform.changeDirectory("Z:\\"), 0);
    ASSERT_TRUE(RemoveDirectoryA((dir / "GONE").c_str()));
    EXPECT_EQ(platform.enterVolume(dir.path().substr(0, 3)), 0);
    EXPECT_EQ(platform.currentDirectory(), dir.path().substr(0, 3));
}

// Each failing change must report the expected code and leave the current directory where the
// first change put it.
TEST_F(Win32PlatformTest, FailedChangesGiveTheUsersCodesAndChangeNothing)
{
    dir.write("TETRIS.GB", "rom");
    ASSERT_EQ(platform.changeDirectory(dir.path()), 0);
    struct Case {
        std::string path;
        int code;
    };
    // The codes are the Windows error numbers: 2 means the file was not found (the last part is
    // missing), and 3 means the path was not found (a parent is missing or is a file). A file
    // named as a directory gives 267.
    const Case cases[] = {
        {dir / "NOSUCH", 2},
        {dir / "NOSUCH/DEEPER", 3},
        {dir / "TETRIS.GB", 267},  // the directory name is invalid
        {dir / "TETRIS.GB/X", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(errorCodeForUser(platform.changeDirectory(c.path)), c.code);
        // A failed change must not move the current directory, even part way along the path.
        EXPECT_EQ(platform.currentDirectory(), dir.path());
    }
}

// A removable drive without its medium, which a test machine does not have.
DriveQueries withEmptyDriveQ()
{
    // The queries start as the real ones, so every drive other than Q: behaves as the system
    // reports it.
    DriveQueries queries = systemDriveQueries();
    // Adds bit 16 ('Q' - 'A') to the real logical-drive mask, so Q: appears as present.
    queries.logicalDrives = [] { return systemDriveQueries().logicalDrives() | (1u << ('Q' - 'A')); };
    // Only the exact root "Q:\\" is reported as removable; every other root goes to the real
    // query.
    queries.driveType = [](const std::string& root) {
        return root == "Q:\\" ? unsigned{DRIVE_REMOVABLE} : systemDriveQueries().driveType(root);
    };
    // Any path whose first letter is Q or q fails with ERROR_NOT_READY, whether it is a bare
    // drive, a root, or a deeper path. That is the 21 the test expects.
    queries.setCurrentDirectory = [](const std::string& path) {
        if (!path.empty() && (path[0] == 'Q' || path[0] == 'q'))
            return int{ERROR_NOT_READY};
        return systemDriveQueries().setCurrentDirectory(path);
    };
    return queries;
}

TEST_F(Win32PlatformTest, ADriveThatIsNotReadyGivesCode21AndStaysListed)
{
    // This platform uses the injected queries in place of the real ones.
    Win32Platform withEmptyDrive(withEmptyDriveQ());
    ASSERT_EQ(withEmptyDrive.changeDirectory(dir.path()), 0);
    EXPECT_EQ(errorCodeForUser(withEmptyDrive.enterVolume("Q:\\")), 21);
    EXPECT_EQ(errorCodeForUser(withEmptyDrive.changeDirectory("Q:")), 21);
    EXPECT_EQ(withEmptyDrive.currentDirectory(), dir.path());

    // A drive that is not ready still appears among the volumes, as removable and with an empty
    // label, because no label can be read from it.
    const auto volumes = withEmptyDrive.volumes();
    const auto q = std::find_if(volumes.begin(), volumes.end(), [](const Volume& v) { return v.root == "Q:\\"; });
    ASSERT_NE(q, volumes.end());
    EXPECT_EQ(q->kind, VolumeKind::Removable);
    EXPECT_EQ(q->label, "");
}

// On Wine, C: and Z: are always present. Because every root is "X:\\", plain string order is
// letter order.
TEST_F(Win32PlatformTest, VolumesAreTheDrivesPresentInLetterOrder)
{
    const auto volumes = platform.volumes();
    std::vector<std::string> roots;
    for (const auto& volume : volumes)
        roots.push_back(volume.root);
    // Wine always has C: (its drive_c) and Z: (the whole file system).
    EXPECT_NE(std::find(roots.begin(), roots.end(), "C:\\"), roots.end());
    EXPECT_NE(std::find(roots.begin(), roots.end(), "Z:\\"), roots.end());
    EXPECT_TRUE(std::is_sorted(roots.begin(), roots.end()));
    for (const auto& root : roots)
        EXPECT_TRUE(root.size() == 3 && root[1] == ':' && root[2] == '\\') << root;
}

// The rows are sorted before comparing, since listDirectory returns entries in the volume's order.
// The expected rows hold no "." or "..", so those are left out of the listing.
TEST_F(Win32PlatformTest, ListsEveryEntryWithItsAttributes)
{
    dir.write("ROMS.ZIP", "zip");
    dir.write("LongGameName.gbcx", "rom");
    dir.write("hidden.gb", "rom");
    dir.makeDirectory("SAVE.GB");
    ASSERT_TRUE(SetFileAttributesA((dir / "hidden.gb").c_str(), FILE_ATTRIBUTE_HIDDEN));

    DirectoryEntries entries;
    ASSERT_EQ(platform.listDirectory(dir.path(), entries), 0);
    using Row = std::tuple<std::string, bool, bool, bool>;  // name, directory, hidden, system
    std::vector<Row> rows;
    for (const DirectoryEntry e : entries)
        rows.emplace_back(std::string(e.name), e.directory, e.hidden, e.system);
    std::sort(rows.begin(), rows.end());
    const std::vector<Row> expected = {
        {"LongGameName.gbcx", false, false, false},
        {"ROMS.ZIP", false, false, false},
        {"SAVE.GB", true, false, false},
        {"hidden.gb", false, true, false},
    };
    EXPECT_EQ(rows, expected);

    // A failed listing gives code 3 for a missing directory and leaves `entries` empty, not
    // holding the previous listing.
    EXPECT_EQ(errorCodeForUser(platform.listDirectory(dir / "NOSUCH", entries)), 3);
    EXPECT_TRUE(entries.empty());
}

// fileExists matches names ignoring letter case. It is false for directories, for wildcard
// patterns and for missing names. isDirectory accepts a bare drive such as "C:".
TEST_F(Win32PlatformTest, TestsForFilesAndDirectories)
{
    dir.write("TETRIS.GB", "rom");
    dir.makeDirectory("ROMS");
    EXPECT_TRUE(platform.fileExists(dir / "TETRIS.GB"));
    EXPECT_TRUE(platform.fileExists(dir / "tetris.gb"));
    EXPECT_FALSE(platform.fileExists(dir / "ROMS"));
    EXPECT_FALSE(platform.fileExists(dir / "*.GB"));
    EXPECT_FALSE(platform.fileExists(dir / "NOSUCH"));
    EXPECT_TRUE(platform.isDirectory(dir / "ROMS"));
    EXPECT_FALSE(platform.isDirectory(dir / "TETRIS.GB"));
    EXPECT_TRUE(platform.isDirectory(dir.path().substr(0, 2)));
}

// Replacement writes the whole content, and an empty string gives an empty file. Listing the
// folder afterwards proves that no temporary file is left beside the target.
TEST_F(Win32PlatformTest, ReplacesAFileWholeAndLeavesNoTemporaryFile)
{
    dir.write("QMel_DBoyPath.ini", "C:\\OLD");
    EXPECT_EQ(platform.replaceFile(dir / "QMel_DBoyPath.ini", "C:\\DBOY\r\n"), WriteStatus::Ok);
    EXPECT_EQ(test::readBytes(dir / "QMel_DBoyPath.ini"), "C:\\DBOY\r\n");
    EXPECT_EQ(platform.replaceFile(dir / "Qmel_DBoyRoms.ini", ""), WriteStatus::Ok);
    EXPECT_EQ(test::readBytes(dir / "Qmel_DBoyRoms.ini"), "");
    EXPECT_EQ(test::listNames(dir.path()), (std::vector<std::string>{"QMel_DBoyPath.ini", "Qmel_DBoyRoms.ini"}));
}

// A read-only file, a directory with the file's name, and a missing parent folder all give
// CannotCreate. The old content stays, and the listing shows nothing new.
TEST_F(Win32PlatformTest, RefusesToReplaceAReadOnlyFileADirectoryOrInAMissingDirectory)
{
    dir.write("QMel_DBoyPath.ini", "C:\\OLD");
    ASSERT_TRUE(SetFileAttributesA((dir / "QMel_DBoyPath.ini").c_str(), FILE_ATTRIBUTE_READONLY));
    dir.makeDirectory("Qmel_DBoyRoms.ini");

    EXPECT_EQ(platform.replaceFile(dir / "QMel_DBoyPath.ini", "C:\\NEW"), WriteStatus::CannotCreate);
    EXPECT_EQ(platform.replaceFile(dir / "Qmel_DBoyRoms.ini", "C:\\NEW"), WriteStatus::CannotCreate);
    EXPECT_EQ(platform.replaceFile(dir / "NOSUCH/QMel_DBoyPath.ini", "C:\\NEW"), WriteStatus::CannotCreate);
    EXPECT_EQ(test::readBytes(dir / "QMel_DBoyPath.ini"), "C:\\OLD");
    EXPECT_EQ(test::listNames(dir.path()), (std::vector<std::string>{"QMel_DBoyPath.ini", "Qmel_DBoyRoms.ini"}));
}

// The limit includes the file's own size. "C:\\DBOY\r\n" is 9 bytes, so a limit of 9 reads it and
// a limit of 8 gives TooLarge. A directory and the device "CON" cannot be opened as files.
TEST_F(Win32PlatformTest, ReadsAWholeFileWithinItsLimit)
{
    dir.write("QMel_DBoyPath.ini", "C:\\DBOY\r\n");
    std::string bytes;
    EXPECT_EQ(platform.readFile(dir / "QMel_DBoyPath.ini", 9, bytes), ReadStatus::Ok);
    EXPECT_EQ(bytes, "C:\\DBOY\r\n");
    EXPECT_EQ(platform.readFile(dir / "QMel_DBoyPath.ini", 8, bytes), ReadStatus::TooLarge);
    EXPECT_EQ(platform.readFile(dir / "NOSUCH.ini", 100, bytes), ReadStatus::CannotOpen);
    EXPECT_EQ(platform.readFile(dir.path(), 100, bytes), ReadStatus::CannotOpen);
    EXPECT_EQ(platform.readFile("CON", 100, bytes), ReadStatus::CannotOpen);
}

// The recorder writes one record per start into QMEL_RECORDER_DIR. The variable is cleared only
// after the wait, so the started process inherits it.
TEST_F(Win32PlatformTest, StartsTheCommandLineAsWinExecWouldInTheCurrentDirectory)
{
    dir.makeDirectory("DBOY");
    test::installRecorder(dir / "DBOY/dboy.exe");
    dir.makeDirectory("records");
    dir.makeDirectory("ROMS");
    SetEnvironmentVariableA("QMEL_RECORDER_DIR", (dir / "records").c_str());
    ASSERT_EQ(platform.changeDirectory(dir / "ROMS"), 0);
    const std::string program = dir / "DBOY/dboy.exe";
    const std::string commandLine = program + " -verbose 0 \"TETRIS.GB\"";

    EXPECT_EQ(platform.startDetached({program, {"-verbose", "0", "TETRIS.GB"}, commandLine, false}), "");

    const auto started = test::waitForRecords(dir / "records", 1);
    SetEnvironmentVariableA("QMEL_RECORDER_DIR", nullptr);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].workingDirectory, dir / "ROMS");
    // The program receives the command line exactly as written, as one string, so nothing is
    // re-quoted or split.
    EXPECT_EQ(started[0].arguments, std::vector<std::string>{commandLine});
}

// The command line names the program unquoted, blanks and all: read as
// Windows reads such a line, its head "C:\My" or "Emu" could be a program,
// and a bare head is searched for in the current directory, the ROM folder.
// Only the emulator itself runs, with the command line as it was written.
TEST_F(Win32PlatformTest, RunsTheEmulatorItselfNeverAProgramNamedByTheHeadOfItsPath)
{
    dir.makeDirectory("ROMS");
    // There are two ways a head of the path could be taken as a program. In the first, an absolute
    // folder with a blank has "My.exe" planted beside it. In the second, a relative folder "Emu
    // Dir" has "Emu.exe" planted in the ROM folder.
    const struct {
        std::string emulatorDir, planted;
    } cases[] = {
        {dir / "My Games", dir / "My.exe"},
        {"Emu Dir", dir / "ROMS/Emu.exe"},  // below the ROM folder
    };
    // Each recorder writes into "records" beside itself.
    SetEnvironmentVariableA("QMEL_RECORDER_DIR", nullptr);
    dir.makeDirectory("records");
    dir.makeDirectory("ROMS/records");
    for (const auto& [emulatorDir, planted] : cases) {
        SCOPED_TRACE(emulatorDir);
        ASSERT_EQ(platform.changeDirectory(dir / "ROMS"), 0);
        // A relative emulator directory is resolved under ROMS, because ROMS is the current
        // directory when the start happens.
        const std::string emulator = emulatorDir.find(':') == std::string::npos ? dir / ("ROMS/" + emulatorDir)
                                                                                 : emulatorDir;
        CreateDirectoryA(emulator.c_str(), nullptr);
        CreateDirectoryA((emulator + "\\records").c_str(), nullptr);
        test::installRecorder(emulator + "\\dboy.exe");
        test::installRecorder(planted);
        const std::string program = emulatorDir + "\\dboy.exe";
        const std::string commandLine = program + " -verbose 0 \"TETRIS.GB\"";

        EXPECT_EQ(platform.startDetached({program, {"-verbose", "0", "TETRIS.GB"}, commandLine, false}), "");

        const auto started = test::waitForRecords(emulator + "\\records", 1);
        ASSERT_EQ(started.size(), 1u) << "the emulator did not run";
        EXPECT_EQ(started[0].workingDirectory, dir / "ROMS");
        EXPECT_EQ(started[0].arguments, std::vector<std::string>{commandLine});
        // A planted recorder would write into the "records" folder beside itself: dir/records for
        // My.exe, ROMS/records for Emu.exe. Empty folders prove that neither ran.
        EXPECT_TRUE(test::listNames(dir / "records").empty());
        EXPECT_TRUE(test::listNames(dir / "ROMS/records").empty());
    }
}

// The reason names the folder searched, not the full program path.
TEST_F(Win32PlatformTest, AStartThatCannotHappenSaysWhy)
{
    const std::string program = dir / "NOSUCH/dboy.exe";
    const std::string reason =
        platform.startDetached({program, {"-verbose", "0", "TETRIS.GB"}, program + " -verbose 0 \"TETRIS.GB\"", false});
    EXPECT_EQ(reason, "dboy.exe not found in " + dir / "NOSUCH");
    // An empty or relative emulator directory: the reason names the directory
    // searched in full, the current drive's root or a directory below the
    // current one.
    ASSERT_EQ(platform.changeDirectory(dir.path()), 0);
    // A program path of "\\dboy.exe" is searched at the current drive's root. "EMU\\dboy.exe" is
    // searched in EMU below the current directory. Either way, the reason shows the path in full.
    const struct {
        std::string program, searched;
    } relative[] = {{"\\dboy.exe", dir.path().substr(0, 3)}, {"EMU\\dboy.exe", dir / "EMU"}};
    for (const auto& [relativeProgram, searched] : relative) {
        EXPECT_EQ(platform.startDetached({relativeProgram, {}, relativeProgram + " -verbose 0 \"\"", false}),
                  "dboy.exe not found in " + searched)
            << relativeProgram;
    }
    // A file that is no program at all: Windows' own reason.
    dir.write("NOPROG/dboy.exe", "not a program");
    const std::string file = dir / "NOPROG/dboy.exe";
    const std::string notAProgram = platform.startDetached({file, {}, file, false});
    EXPECT_TRUE(notAProgram.starts_with("Cannot start " + file + ": ")) << notAProgram;
}

}  // namespace
}  // namespace qmel
