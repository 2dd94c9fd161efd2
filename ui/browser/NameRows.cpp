#include "ui/browser/NameRows.h"

#include "ui/browser/NameOrder.h"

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

void NameRows::reserve(std::size_t names, std::size_t bytes)
{
    starts_.reserve(names);
    bytes_.reserve(bytes);
}

void NameRows::push_back(std::string_view name)
{
    starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    bytes_.append(name);
}

void NameRows::sortIgnoringCase()
{
    std::vector<std::string_view> order(begin(), end());
    std::sort(order.begin(), order.end(), lessIgnoringCase);
    std::string bytes;
    bytes.reserve(bytes_.size());
    std::vector<std::uint32_t> starts;
    starts.reserve(starts_.size());
    for (const std::string_view name : order) {
        starts.push_back(static_cast<std::uint32_t>(bytes.size()));
        bytes.append(name);
    }
    bytes_ = std::move(bytes);
    starts_ = std::move(starts);
}

bool operator==(const NameRows& rows, const std::vector<std::string>& names)
{
    return std::equal(rows.begin(), rows.end(), names.begin(), names.end());
}

}  // namespace qmel
