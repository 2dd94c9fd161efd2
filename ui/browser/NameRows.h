#pragma once

// A list's names in one block of bytes, each found by where it starts: a
// folder of 100,000 ROMs costs its names' bytes and four more a row, where a
// string a name would cost a heap block and a string header as well.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qmel {

class NameRows {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const NameRows* rows, std::size_t index) : rows_(rows), index_(index) {}
        std::string_view operator*() const { return (*rows_)[index_]; }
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
        const NameRows* rows_ = nullptr;
        std::size_t index_ = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;

    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    std::string_view operator[](std::size_t index) const
    {
        const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] : bytes_.size();
        return std::string_view(bytes_).substr(starts_[index], end - starts_[index]);
    }
    std::string_view at(std::size_t index) const;
    std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Gives the memory back.
    void clear();
    // No rows, the memory kept for the next assign().
    void clearKeepingMemory();
    // The names, in their order. Into the memory the rows had when that is
    // enough and not more than twice what they need.
    void assign(const std::vector<std::string_view>& names);

private:
    std::string bytes_;
    std::vector<std::uint32_t> starts_;
};

bool operator==(const NameRows& rows, const std::vector<std::string>& names);

}  // namespace qmel
