#pragma once

// The order of names in the browser's lists: alphabetical without regard to
// letter case, by plain bytes. Locale collation is far too slow for folders of
// a hundred thousand names, and names are bytes, not text.

#include <string>
#include <string_view>
#include <vector>

namespace qmel {

// ASCII letters in lower case, every other byte as it is.
inline unsigned char foldCase(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// <0, 0 or >0; ASCII letters compare regardless of case, other bytes by value.
int compareIgnoringCase(std::string_view a, std::string_view b);

// Inline: the file list asks it of every name in a folder, for each of the
// mask's extensions.
inline bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    }
    return true;
}
// The list order: ignoring case, and by bytes where that finds them equal.
bool lessIgnoringCase(std::string_view a, std::string_view b);

// Sorts ignoring case; names equal that way keep a fixed order (by bytes).
void sortIgnoringCase(std::vector<std::string>& names);
void sortIgnoringCase(std::vector<std::string_view>& names);

}  // namespace qmel
