/*
 * Builds the text shown and spoken for directory and drive rows from the list's rows and case
 * flag.
 */
#include "ui/browser/RowText.h"

#include "ui/browser/DirectoryList.h"

namespace qmel {

std::string directoryRowText(const DirectoryList& list, std::size_t index)
{
    std::string text = list.rows().at(index).name;
    if (!list.preservesCase()) {
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string directoryRowDescription(const DirectoryList& list, std::size_t index)
{
    const auto& rows = list.rows();
    // Ancestor and current rows sit at their own depth: row 0 is the root, level 1.
    std::size_t level = index + 1;
    if (rows.at(index).kind == DirectoryRowKind::Subdirectory) {
        // One below the current row, which comes before every subdirectory.
        level = 1;
        // The last Current row before index wins: with root, games, gb (current), a subfolder at
        // index 3 gets level 4; with none, level stays 1.
        for (std::size_t row = 0; row < index; ++row) {
            if (rows[row].kind == DirectoryRowKind::Current)
                level = row + 2;
        }
    }
    const char* kind = "subfolder";
    if (rows[index].kind == DirectoryRowKind::Ancestor)
        kind = "open folder";
    else if (rows[index].kind == DirectoryRowKind::Current)
        kind = "current folder";
    return std::string(kind) + ", level " + std::to_string(level);
}

const char* volumeKindText(VolumeKind kind)
{
    switch (kind) {
    case VolumeKind::Removable: return "removable drive";
    // Fixed breaks to the hard disk text after the switch.
    case VolumeKind::Fixed: break;
    case VolumeKind::Network: return "network drive";
    case VolumeKind::CdRom: return "CD-ROM";
    case VolumeKind::RamDisk: return "RAM disk";
    }
    return "hard disk";
}

}  // namespace qmel
