/*
 * Tests the drive box. A table first checks how each kind of volume is written as row text and as
 * spoken text. The fixture tests then give the fake platform four volumes, the last three under
 * the temporary tree, and make entering the cd root fail with ENOMEDIUM. They check that choosing
 * a row and setting the directory list keep the box, the list, the file list, the edit and the
 * change events in step, and that a failure moves only the box's selection.
 */
#include "core/Errors.h"
#include "tests/browser/BrowserFixture.h"

#include <cerrno>

namespace qmel {
namespace {

using test::BrowserFixture;

// Only the fields the tests vary are set; label and network name default to empty.
Volume volume(std::string root, VolumeKind kind, std::string label = {}, std::string networkName = {})
{
    Volume v;
    v.root = std::move(root);
    v.kind = kind;
    v.label = std::move(label);
    v.networkName = std::move(networkName);
    return v;
}

TEST(DriveRowText, ShowsEachKindOfVolume)
{
    struct Case {
        Volume volume;
        std::string text;
        std::string spoken;  // what a screen reader is given
    };
    // Labels are lowered and bracketed, and an empty label prints [] but is left out of the spoken
    // text. A removable volume shows its root alone, and a lowered network name replaces the
    // label. Only ASCII letters are lowered, so the bytes above 0x7F in the last case stay as they
    // were.
    const Case cases[] = {
        {volume("/", VolumeKind::Fixed, "System"), "/ [system]", "/ [system]"},
        {volume("/data", VolumeKind::Fixed), "/data []", "/data"},
        {volume("/media/Me/USB Stick", VolumeKind::Removable, "STICK"), "/media/Me/USB Stick", "/media/Me/USB Stick"},
        {volume("/mnt/NAS", VolumeKind::Network, "x", "//Server/ROMS"), "/mnt/NAS //server/roms",
         "/mnt/NAS //server/roms"},
        {volume("/mnt/share", VolumeKind::Network, "Share"), "/mnt/share [share]", "/mnt/share [share]"},
        {volume("/mnt/share", VolumeKind::Network), "/mnt/share []", "/mnt/share"},
        {volume("/media/cdrom", VolumeKind::CdRom), "/media/cdrom []", "/media/cdrom"},
        {volume("/mnt/ram", VolumeKind::RamDisk, "Scratch"), "/mnt/ram [scratch]", "/mnt/ram [scratch]"},
        {volume("/mnt/caf\xC9", VolumeKind::Fixed, "\xC9T\xC9"), "/mnt/caf\xC9 [\xC9t\xC9]", "/mnt/caf\xC9 [\xC9t\xC9]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DriveBox::rowText(c.volume), c.text);
        EXPECT_EQ(DriveBox::spokenRowText(c.volume), c.spoken);
    }
}

class DriveBoxTest : public BrowserFixture {
protected:
    DriveBoxTest()
    {
        tree.write("usb/game.gb", "rom");
        tree.write("nas/roms/net.gbc", "rom");
        tree.makeDirectory("cd/sub");
        // The first volume holds the tree, so the start directory falls on row 0; the row
        // constants follow the order of shownVolumes.
        startVolume = platform.volumeRootOf(tree.path());
        platform.shownVolumes = {
            volume(startVolume, VolumeKind::Fixed, "Root"),
            volume(tree / "usb", VolumeKind::Removable),
            volume(tree / "nas", VolumeKind::Network, "", "//server/roms"),
            volume(tree / "cd", VolumeKind::CdRom),
        };
        // Tests see this failure as EInOutError with code 21.
        platform.enterErrors[tree / "cd"] = ENOMEDIUM;
    }

    static constexpr std::size_t startRow = 0, usbRow = 1, nasRow = 2, cdRow = 3;
    std::string startVolume;
};

TEST_F(DriveBoxTest, IsBuiltOnceFromTheVolumesWithTheStartVolumeSelected)
{
    RomBrowser& b = start();
    const auto& rows = b.driveBox().rows();
    // Building the box records no change and leaves the list on the tree root.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[usbRow].text, tree / "usb");
    EXPECT_EQ(rows[usbRow].kind, VolumeKind::Removable);
    EXPECT_EQ(rows[nasRow].text, tree / "nas" + " //server/roms");
    EXPECT_EQ(rows[cdRow].text, tree / "cd" + " []");
    EXPECT_EQ(b.driveBox().selectedRow(), startRow);
    EXPECT_EQ(b.driveBox().drive(), startVolume);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(b.directoryList().directory(), tree.path());
}

TEST_F(DriveBoxTest, ChoosingAnotherVolumeEntersIt)
{
    RomBrowser& b = start();
    b.driveBox().choose(nasRow);
    EXPECT_EQ(b.driveBox().selectedRow(), nasRow);
    EXPECT_EQ(platform.currentDirectory(), tree / "nas");
    EXPECT_EQ(b.directoryList().directory(), tree / "nas");
    EXPECT_EQ(b.directoryList().rows().back().name, "roms");
    EXPECT_EQ(b.fileList().directory(), tree / "nas");
    EXPECT_EQ(edit.text, "*.zip;*.gb;*.gbc");
    EXPECT_EQ(changes, std::vector<std::string>{tree / "nas"});

    changes.clear();
    // Choosing the row already selected does nothing.
    b.driveBox().choose(nasRow);  // the volume selected already
    EXPECT_TRUE(changes.empty());
}

TEST_F(DriveBoxTest, SetDirectoryOnAnotherVolumeMovesTheBoxAndRaisesOnChangeOnce)
{
    RomBrowser& b = start();
    // A path on another volume reselects that volume's row, still records a single change, and
    // leaves driveChangeGuard down.
    b.directoryList().setDirectory(tree / "nas/roms");
    EXPECT_EQ(b.driveBox().selectedRow(), nasRow);
    EXPECT_EQ(b.directoryList().directory(), tree / "nas/roms");
    EXPECT_EQ(b.fileList().rows(), std::vector<std::string>{"net.gbc"});
    EXPECT_EQ(changes, std::vector<std::string>{tree / "nas/roms"});
    EXPECT_FALSE(b.directoryList().driveChangeGuard());
}

TEST_F(DriveBoxTest, AVolumeThatCannotBeEnteredStaysShownAndChangesNothingElse)
{
    RomBrowser& b = start();
    // usb with its file selected gives a state that a failed choose must not disturb.
    b.directoryList().setDirectory(tree / "usb");
    b.fileList().select(0);
    changes.clear();

    try {
        b.driveBox().choose(cdRow);
        ADD_FAILURE() << "no failure";
    } catch (const EInOutError& failure) {
        EXPECT_EQ(failure.errorCode(), 21);
        EXPECT_EQ(failure.message(), "I/O error 21: " + tree / "cd");
    }
    // The box keeps the failed row selected, while the list, current directory, file rows and edit
    // stay on usb.
    EXPECT_EQ(b.driveBox().selectedRow(), cdRow);
    EXPECT_EQ(b.directoryList().directory(), tree / "usb");
    EXPECT_EQ(platform.currentDirectory(), tree / "usb");
    EXPECT_EQ(b.fileList().rows(), std::vector<std::string>{"game.gb"});
    EXPECT_EQ(edit.text, "game.gb");

    // Choosing usb matches the list's own volume, so only the box moves back: the edit keeps
    // game.gb and nothing is recorded. cdRow then counts as new and throws again.
    EXPECT_NO_THROW(b.driveBox().choose(cdRow));  // selected already: nothing happens
    b.driveBox().choose(usbRow);                  // the list's own volume puts the box right
    EXPECT_EQ(b.driveBox().selectedRow(), usbRow);
    EXPECT_EQ(edit.text, "game.gb");
    EXPECT_TRUE(changes.empty());
    EXPECT_THROW(b.driveBox().choose(cdRow), EInOutError);  // after another volume: tried again
}

TEST_F(DriveBoxTest, SetDirectoryIntoAVolumeThatCannotBeEnteredLowersTheGuard)
{
    RomBrowser& b = start();
    // The failed entry still moves the box to cdRow, and the guard must not stay raised.
    EXPECT_THROW(b.directoryList().setDirectory(tree / "cd/sub"), EInOutError);
    EXPECT_FALSE(b.directoryList().driveChangeGuard());
    EXPECT_EQ(b.driveBox().selectedRow(), cdRow);
    EXPECT_EQ(b.directoryList().directory(), tree.path());
    EXPECT_TRUE(changes.empty());
}

}  // namespace
}  // namespace qmel
