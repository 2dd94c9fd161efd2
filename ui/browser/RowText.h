#pragma once

// The text a list row shows.

#include <cstddef>
#include <string>

namespace qmel {

class DirectoryList;

// The row's name as stored, or in lower case (ASCII letters) when the
// directory's volume does not preserve case.
std::string directoryRowText(const DirectoryList& list, std::size_t index);

}  // namespace qmel
