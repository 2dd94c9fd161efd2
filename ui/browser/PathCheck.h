#pragma once

// Finds the directory that a path text names by entering it, and puts the
// current directory back afterwards, also after a failure.

#include "platform/Platform.h"

#include <string>

namespace qmel {

struct CheckedPath {
    std::string volumeRoot;  // the volume that holds the directory, or the one named
    std::string directory;   // absolute, as the platform reports it
};

// The text may be absolute or relative to the current directory. "[NAME]"
// names NAME unless a directory literally called "[NAME]" exists. A last
// component that is an existing file or holds "*" or "?" is dropped.
// When the text's drive part names no existing directory (a drive that is
// not ready), the rest of the text is taken on the current drive, and
// volumeRoot is the drive the text names. Throws EInOutError when the
// directory cannot be entered.
CheckedPath checkPath(Platform& platform, const std::string& text);

}  // namespace qmel
