/*
 * Each entry is stored as a small record: the offset and length of its name within one shared
 * string, plus flag bits. entryOf() turns a record back into a DirectoryEntry whose name is a view
 * into that string. push_back() filters the entry, checks size limits, then appends the record and
 * the name.
 */
#include "platform/DirectoryEntries.h"

#include <limits>

namespace qmel {

namespace {

// One bit per boolean of DirectoryEntry, packed into Record::flags.
enum Flag : std::uint8_t { Directory = 1, Hidden = 2, System = 4, DosStartLink = 8 };

}  // namespace

DirectoryEntry DirectoryEntries::operator[](std::size_t index) const
{
    return entryOf(records_[index]);
}

DirectoryEntry DirectoryEntries::entryOf(const Record& record) const
{
    return {std::string_view(names_).substr(record.start, record.length), (record.flags & Directory) != 0,
            (record.flags & Hidden) != 0, (record.flags & System) != 0, (record.flags & DosStartLink) != 0};
}

void DirectoryEntries::clear()
{
    // Swapping with empty containers frees their capacity, which clear() on the containers would
    // keep.
    std::string().swap(names_);
    std::vector<Record>().swap(records_);
}

void DirectoryEntries::reserve(std::size_t entries, std::size_t nameBytes)
{
    records_.reserve(entries);
    names_.reserve(nameBytes);
}

bool DirectoryEntries::push_back(const DirectoryEntry& entry)
{
    // An entry the filter rejects is skipped, not a failure, so this returns true.
    if (keep_ && !keep_(entry))
        return true;
    // The name's length must fit the 16-bit length field, and its end must fit the 32-bit offset.
    // Both are checked before anything changes.
    if (entry.name.size() > std::numeric_limits<std::uint16_t>::max() ||
        names_.size() > std::numeric_limits<std::uint32_t>::max() - entry.name.size())
        return false;
    const auto flags = static_cast<std::uint8_t>((entry.directory ? Directory : 0) | (entry.hidden ? Hidden : 0) |
                                                 (entry.system ? System : 0) |
                                                 (entry.dosStartLink ? DosStartLink : 0));
    // The record's start is the current size of names_, which is where the appended name begins.
    records_.push_back({static_cast<std::uint32_t>(names_.size()), static_cast<std::uint16_t>(entry.name.size()), flags});
    names_.append(entry.name);
    return true;
}

}  // namespace qmel
