#pragma once

// QMel's own directory, which only the user can make and write: the locks
// its DOS starts share, and the folders of a run that must not be reached
// through a folder others may write. $XDG_STATE_HOME/qmel, by default
// ~/.local/state/qmel: below the user's home, never a name in a folder
// everyone may write, where another user could make it first.

#include <string>

namespace qmel {

struct PrivateDirectory {
    int fd = -1;          // open, close-on-exec; the caller closes it
    std::string path;     // for the user's messages and for names DOSBox is given
    std::string failure;  // why there is none, when fd is -1
};

PrivateDirectory openPrivateDirectory();

}  // namespace qmel
