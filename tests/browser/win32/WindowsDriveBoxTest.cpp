// The drive box started in a network directory: no drive letter, so no row
// is its own. Wine cannot start a program in a network directory, so the
// current directory is the one thing put in.

#include "platform/win32/Win32Platform.h"
#include "ui/browser/DriveBox.h"

#include <gtest/gtest.h>

namespace qmel {
namespace {

class StartedIn : public Win32Platform {
public:
    explicit StartedIn(std::string directory) : directory_(std::move(directory)) {}
    std::string currentDirectory() override { return directory_; }
    std::vector<Volume> volumes() override
    {
        Volume c;
        c.root = "C:\\";
        c.kind = VolumeKind::Fixed;
        Volume share;
        share.root = "\\\\SERVER\\SHARE\\";
        share.kind = VolumeKind::Network;
        return {c, share};
    }

private:
    std::string directory_;
};

TEST(WindowsDriveBox, StartedInANetworkDirectoryItHasNoDriveAndNoRowSelected)
{
    for (const std::string start : {"\\\\SERVER\\SHARE\\ROMS", "\\\\SERVER\\SHARE\\"}) {
        SCOPED_TRACE(start);
        StartedIn platform(start);
        DriveBox box(platform);
        EXPECT_FALSE(box.drive().has_value());
        box.buildDriveList();
        EXPECT_EQ(box.rows().size(), 2u);
        EXPECT_FALSE(box.selectedRow().has_value());
        EXPECT_FALSE(box.drive().has_value());
    }
}

TEST(WindowsDriveBox, StartedOnADriveItsRowIsSelected)
{
    StartedIn platform("C:\\GAMES\\GB");
    DriveBox box(platform);
    EXPECT_EQ(box.drive(), "C:\\");
    box.buildDriveList();
    EXPECT_EQ(box.selectedRow(), 0u);
}

}  // namespace
}  // namespace qmel
