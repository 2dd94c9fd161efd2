#pragma once

// QMel's own directory, which only the user (and root) can write: the locks
// its DOS starts share, and the folders of a run that must not be reached
// through a folder others may write. $XDG_RUNTIME_DIR/qmel, or
// /tmp/qmel-<uid> where there is no runtime directory.

#include <string>

namespace qmel {

struct PrivateDirectory {
    int fd = -1;          // open, close-on-exec; the caller closes it
    std::string path;     // for the user's messages and for names DOSBox is given
    std::string failure;  // why there is none, when fd is -1
};

PrivateDirectory openPrivateDirectory();

}  // namespace qmel
