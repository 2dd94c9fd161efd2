#include "ui/browser/NameRows.h"

#include <algorithm>
#include <stdexcept>

namespace qmel {

std::string_view NameRows::at(std::size_t index) const
{
    if (index >= size())
        throw std::out_of_range("NameRows::at");
    return (*this)[index];
}

void NameRows::clear()
{
    // Gives the memory back: a folder of 100,000 names is not kept after
    // the list has moved on.
    std::string().swap(bytes_);
    std::vector<std::uint32_t>().swap(starts_);
}

void NameRows::clearKeepingMemory()
{
    bytes_.clear();
    starts_.clear();
}

void NameRows::assign(const std::vector<std::string_view>& names)
{
    std::size_t bytes = 0;
    for (const std::string_view name : names)
        bytes += name.size();
    // A folder read again (or one like it) goes into the pages its last rows
    // had: new ones would each cost a page fault. A much smaller folder gets
    // a block of its own, and the big one goes back.
    const auto fits = [](std::size_t room, std::size_t need) { return room >= need && room / 2 <= need; };
    if (fits(bytes_.capacity(), bytes) && fits(starts_.capacity(), names.size()))
        clearKeepingMemory();
    else
        clear();
    bytes_.reserve(bytes);
    starts_.reserve(names.size());
    for (const std::string_view name : names) {
        starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
        bytes_.append(name);
    }
}

bool operator==(const NameRows& rows, const std::vector<std::string>& names)
{
    return std::equal(rows.begin(), rows.end(), names.begin(), names.end());
}

}  // namespace qmel
