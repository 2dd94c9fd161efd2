#include "ui/browser/FileList.h"

#include "core/Errors.h"
#include "platform/WildcardMatch.h"
#include "ui/browser/NameOrder.h"

#include <algorithm>
#include <string_view>

namespace qmel {

namespace {

// One pattern of the mask. "*" and a literal tail ("*.gb") is by far the
// common case: comparing the tail gives what wildcardMatch would, without
// trying every position of the name.
class MaskPiece {
public:
    explicit MaskPiece(std::string_view pattern)
        : pattern_(pattern),
          literalTail_(pattern.starts_with('*') && pattern.find_first_of("*?", 1) == std::string_view::npos)
    {
    }

    bool matches(std::string_view name) const
    {
        if (!literalTail_)
            return wildcardMatch(pattern_, name);
        const std::string_view tail = pattern_.substr(1);
        return name.size() >= tail.size() && equalIgnoringCase(name.substr(name.size() - tail.size()), tail);
    }

private:
    std::string_view pattern_;
    bool literalTail_;
};

std::vector<MaskPiece> maskPieces(std::string_view mask)
{
    std::vector<MaskPiece> pieces;
    std::size_t start = 0;
    while (true) {
        const auto semicolon = mask.find(';', start);
        const auto piece = mask.substr(start, semicolon == std::string_view::npos ? mask.npos : semicolon - start);
        if (!piece.empty())
            pieces.emplace_back(piece);
        if (semicolon == std::string_view::npos)
            return pieces;
        start = semicolon + 1;
    }
}

bool isListedFile(const DirectoryEntry& entry)
{
    // A link made for a running DOS start is the launcher's, not a ROM.
    return !entry.directory && !entry.hidden && !entry.system && !entry.dosStartLink;
}

}  // namespace

FileList::FileList(Platform& platform, FileEdit& fileEdit)
    : platform_(platform), fileEdit_(fileEdit), directory_(platform.currentDirectory())
{
}

void FileList::setMask(std::string mask)
{
    mask_ = std::move(mask);
    refresh();
}

void FileList::createWindow(std::optional<DirectoryListing> listing)
{
    windowCreated_ = true;
    refreshFrom(std::move(listing));
}

bool FileList::isSameDirectory(const std::string& directory)
{
    if (directory == directory_)
        return true;
    // Letter case counts on a case-sensitive volume: /roms/GB and /roms/gb
    // are two directories there.
    return equalIgnoringCase(directory, directory_) && !platform_.caseFlags(directory).caseSensitive;
}

void FileList::directoryChange(const std::string& directory, std::optional<DirectoryListing> listing)
{
    if (isSameDirectory(directory))
        return;
    if (const int error = platform_.changeDirectory(directory); error != 0)
        throw EInOutError(errorCodeForUser(error));
    directory_ = platform_.currentDirectory();
    refreshFrom(std::move(listing));
}

void FileList::refresh()
{
    refreshFrom(std::nullopt);
}

void FileList::refreshFrom(std::optional<DirectoryListing> listing)
{
    if (!windowCreated_)
        return;
    if (const int error = platform_.changeDirectory(directory_); error != 0)
        throw EInOutError(errorCodeForUser(error));

    notify(observers_.rowsAboutToChange);
    rows_.clearKeepingMemory();
    selectedRow_.reset();
    const std::vector<MaskPiece> pieces = maskPieces(mask_);
    const auto listed = [&pieces](const DirectoryEntry& entry) {
        return isListedFile(entry) &&
               std::any_of(pieces.begin(), pieces.end(), [&](const MaskPiece& piece) { return piece.matches(entry.name); });
    };
    DirectoryEntries entries;
    // One read per refresh, whatever the number of patterns, none when the
    // directory list has just read the directory; an unreadable directory
    // lists nothing. A read of its own keeps only the names that get rows.
    if (listing && listing->directory == directory_) {
        entries = std::move(listing->entries);
    } else {
        entries.keepOnly(listed);
        platform_.listDirectory(directory_, entries);
    }
    // A name gets a row for every pattern it matches. The rows are sorted as
    // views of the listing's names, then copied once, in order, into room
    // made to their measure.
    std::vector<std::string_view> names;
    names.reserve(entries.size());
    for (const DirectoryEntry entry : entries) {
        if (!isListedFile(entry))
            continue;
        for (const MaskPiece& piece : pieces) {
            if (piece.matches(entry.name))
                names.push_back(entry.name);
        }
    }
    sortIgnoringCase(names);
    rows_.assign(names);
    notify(observers_.rowsChanged);
    notify(observers_.selectionChanged);
    reportSelection();
}

void FileList::select(std::size_t index)
{
    if (index >= rows_.size())
        return;
    if (selectedRow_ != index) {
        selectedRow_ = index;
        notify(observers_.selectionChanged);
    }
    if (lastReportedRow_ != index)
        reportSelection();
}

void FileList::doubleClick(std::size_t index)
{
    if (index >= rows_.size())
        return;
    select(index);
    notify(onDoubleClick_);
}

void FileList::doubleClickAwayFromRows() { notify(onDoubleClick_); }

void FileList::doubleClickAt(std::optional<std::size_t> row)
{
    if (row && *row < rows_.size())
        doubleClick(*row);
    else
        doubleClickAwayFromRows();
}

void FileList::reportSelection()
{
    lastReportedRow_ = selectedRow_;
    fileEdit_.setFileEditText(selectedRow_ ? std::string(rows_[*selectedRow_]) : mask_);
}

}  // namespace qmel
