#include "ui/browser/NameOrder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qmel {

int compareIgnoringCase(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t i = 0;
    // Names in a folder share long beginnings, and equal bytes are equal
    // ignoring case too: those go eight at a time.
    while (i + 8 <= common && std::memcmp(a.data() + i, b.data() + i, 8) == 0)
        i += 8;
    for (; i < common; ++i) {
        const unsigned char x = foldCase(a[i]);
        const unsigned char y = foldCase(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool lessIgnoringCase(std::string_view a, std::string_view b)
{
    const int order = compareIgnoringCase(a, b);
    return order != 0 ? order < 0 : a < b;
}

namespace {
// A name's first eight bytes, case folded, as one number that orders as they
// do; a shorter name is padded with zero bytes, which no name contains.
std::uint64_t foldedPrefix(std::string_view name)
{
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i)
        key = (key << 8) | (i < name.size() ? foldCase(name[i]) : 0u);
    return key;
}
}  // namespace

void sortIgnoringCase(std::vector<std::string_view>& names)
{
    // Most comparisons end within the first eight bytes: compared as one
    // number kept beside the name, they need not reach the name's bytes.
    struct Keyed {
        std::uint64_t prefix;
        std::string_view name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    for (const std::string_view name : names)
        keyed.push_back({foldedPrefix(name), name});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.prefix != b.prefix ? a.prefix < b.prefix : lessIgnoringCase(a.name, b.name);
    });
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = keyed[i].name;
}

void sortIgnoringCase(std::vector<std::string>& names)
{
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return lessIgnoringCase(a, b); });
}

}  // namespace qmel
