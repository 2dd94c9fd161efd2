#include "ui/browser/DriveBox.h"

#include "platform/PathSyntax.h"
#include "ui/browser/DirectoryList.h"
#include "ui/browser/FolderFailure.h"
#include "ui/browser/PathRules.h"

namespace qmel {

namespace {

// Labels and network names are shown in lower case; mount points never are,
// they are paths (drive letters are, by shownVolumeRoot).
std::string lowerCaseAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string labelText(const Volume& volume)
{
    return shownVolumeRoot(volume.root) + " [" + lowerCaseAscii(volume.label) + "]";
}

// The row's text; SPOKEN leaves out the brackets of an empty label, which
// a screen reader reads out.
std::string rowTextOf(const Volume& volume, bool spoken)
{
    switch (volume.kind) {
    case VolumeKind::Removable: return shownVolumeRoot(volume.root);
    case VolumeKind::Network:
        if (!volume.networkName.empty())
            return shownVolumeRoot(volume.root) + " " + lowerCaseAscii(volume.networkName);
        break;
    case VolumeKind::Fixed:
    case VolumeKind::CdRom:
    case VolumeKind::RamDisk: break;
    }
    if (spoken && volume.label.empty())
        return shownVolumeRoot(volume.root);
    return labelText(volume);
}

}  // namespace

DriveBox::DriveBox(Platform& platform) : platform_(platform)
{
    const std::string startDirectory = platform_.currentDirectory();
    // A network directory has no drive letter: no row is the box's, and the
    // first drive change, finding none, makes the directory list announce
    // its directory once.
    if (!startDirectory.empty() && !isNetworkRoot(rootOf(startDirectory)))
        drive_ = platform_.volumeRootOf(startDirectory);
}

std::string DriveBox::rowText(const Volume& volume) { return rowTextOf(volume, false); }

std::string DriveBox::spokenRowText(const Volume& volume) { return rowTextOf(volume, true); }

void DriveBox::buildDriveList()
{
    notify(observers_.rowsAboutToChange);
    rows_.clear();
    selectedRow_.reset();
    for (const Volume& volume : platform_.volumes())
        rows_.push_back({volume.root, rowText(volume), volume.kind, spokenRowText(volume)});
    notify(observers_.rowsChanged);
    notify(observers_.selectionChanged);
    // The row is not selected yet, so this always reaches the directory list,
    // which finds its own volume and does nothing.
    selectDrive(drive_);
}

void DriveBox::selectDrive(const std::optional<std::string>& volumeRoot)
{
    if (selectedRow_ && volumeRoot == drive_)
        return;
    drive_ = volumeRoot;
    selectedRow_.reset();
    if (drive_) {
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i].root == *drive_) {
                selectedRow_ = i;
                break;
            }
        }
    }
    notify(observers_.selectionChanged);
    if (directoryList_)
        directoryList_->driveChange(drive_);
}

void DriveBox::choose(std::size_t index)
{
    if (index >= rows_.size())
        return;
    // Read elsewhere, even the drive shown: a later choice supersedes a read
    // still pending, and there the same drive changes nothing.
    if (readElsewhere_) {
        readElsewhere_(index);
        return;
    }
    const std::string root = rows_[index].root;
    namingFolder(root, [&] { selectDrive(root); });
}

}  // namespace qmel
