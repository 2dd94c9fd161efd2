#pragma once

// The text a list row shows.

#include "platform/Platform.h"

#include <cstddef>
#include <string>

namespace qmel {

class DirectoryList;

// The row's name as stored, or in lower case (ASCII letters) when the
// directory's volume does not preserve case.
std::string directoryRowText(const DirectoryList& list, std::size_t index);

// What a screen reader says after the row's name, for what a sighted user
// sees in its glyph and indentation: "open folder, level 2" on the open
// path, "current folder, level 3", "subfolder, level 4" below it. The root
// is level 1.
std::string directoryRowDescription(const DirectoryList& list, std::size_t index);

// What a screen reader says after a drive row, for what a sighted user sees
// in its glyph: "removable drive", "hard disk", "network drive", "CD-ROM",
// "RAM disk".
const char* volumeKindText(VolumeKind kind);

}  // namespace qmel
