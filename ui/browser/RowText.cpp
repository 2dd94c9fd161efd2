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

}  // namespace qmel
