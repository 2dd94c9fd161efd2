#pragma once

// Keys that act on the browser's lists beyond moving the selection.

namespace qmel {

class DirectoryList;

inline constexpr char EnterKey = 13;

// A character typed while the directory list has the focus: Enter opens the
// selected row. Returns whether the key was used. Throws what opening throws.
bool directoryListKeyPress(DirectoryList& list, char key);

}  // namespace qmel
