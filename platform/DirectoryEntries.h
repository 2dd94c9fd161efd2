#pragma once

// A directory's entries with their names in one block of bytes: a folder of
// 100,000 files is read into two heap blocks, not 100,000 small strings that
// the heap would keep as free memory once they are gone.

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace qmel {

struct DirectoryEntry {
    std::string_view name;   // exactly as the file system gives it
    bool directory = false;  // after following symbolic links
    bool hidden = false;     // POSIX: the name begins with "."
    bool system = false;     // POSIX: neither regular file nor directory after following links
    // A symbolic link the launcher made for a DOS start that still runs
    // (platform/dos: isDosStartLink): not one of the user's files.
    bool dosStartLink = false;
};

class DirectoryEntries {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = DirectoryEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = DirectoryEntry;

        const_iterator() = default;
        const_iterator(const DirectoryEntries* entries, std::size_t index) : entries_(entries), index_(index) {}
        DirectoryEntry operator*() const { return (*entries_)[index_]; }
        const_iterator& operator++()
        {
            ++index_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++index_;
            return old;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        const DirectoryEntries* entries_ = nullptr;
        std::size_t index_ = 0;
    };

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    // The name is a view into this listing: valid until it next changes.
    DirectoryEntry operator[](std::size_t index) const;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Gives the memory back; what keepOnly() set stays.
    void clear();
    void reserve(std::size_t entries, std::size_t nameBytes);
    // From now on push_back() adds only the entries this test keeps: a
    // listing that wants a few names of a big folder copies none of the rest.
    void keepOnly(std::function<bool(const DirectoryEntry&)> keep) { keep_ = std::move(keep); }
    // Adds an entry, its name copied, unless keepOnly() leaves it out. False,
    // and nothing added, when the name is longer than any file system's or
    // the names would pass 4 GiB.
    bool push_back(const DirectoryEntry& entry);
    // Drops every entry a test picks; the others keep their order.
    template <typename Test>
    void removeIf(Test test)
    {
        std::erase_if(records_, [&](const Record& record) { return test(entryOf(record)); });
    }

private:
    struct Record {
        std::uint32_t start;
        std::uint16_t length;
        std::uint8_t flags;
    };
    DirectoryEntry entryOf(const Record& record) const;

    std::string names_;
    std::vector<Record> records_;
    std::function<bool(const DirectoryEntry&)> keep_;
};

}  // namespace qmel
