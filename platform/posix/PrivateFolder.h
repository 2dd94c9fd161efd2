#pragma once

// A folder of QMel's own that DOSBox mounts in place of a folder others may
// write. Names there are only QMel's, so no entry another user makes at any
// moment can change which file a DOS name opens or which program runs. The
// files a run needs are copied in, each opened once; what the program wrote
// goes back to the folder it stands for when the run ends, by the waiter, so
// nothing is lost if QMel ends first.

#include <string>
#include <sys/stat.h>
#include <vector>

namespace qmel {

// True when someone but the user and root may add or rename entries in a
// directory: another owner, or group or others allowed to write.
bool othersMayWrite(const struct stat& directory);

// A file copied into the folder from the folder it stands for.
struct CopiedFile {
    std::string name;         // the same in both folders
    struct stat original {};  // the file copied, as it was then
    struct stat copy {};      // the copy, as made
    // Changes the program made go back; never for the ROM or the program.
    bool returnChanges = false;
};

struct PrivateFolder {
    int parent = -1;          // QMel's private directory, open
    std::string name;         // the folder's name in it
    int folder = -1;          // open
    int original = -1;        // the folder it stands for, open
    std::vector<CopiedFile> copied;
};

// Makes an empty folder in QMel's private directory (parent) for the folder
// original stands for. folder is -1 and failure says why when it cannot.
PrivateFolder makePrivateFolder(int parent, const std::string& parentPath, int original, std::string& failure);

// Copies the file open as from into folder as name. Empty, or why not.
std::string copyInto(PrivateFolder& folder, int from, const std::string& name, bool returnChanges);

// After the run: every file the program made or changed in the folder goes
// back to the original folder, a new one only under a name that is still
// free there, a changed one only over the file it was copied from while that
// is unchanged; then the copies go, and the folder when it is empty. What
// cannot go back stays in the folder. Async-signal-safe, no allocation.
void returnPrivateFolder(int parent, const char* name, int folder, int original, const CopiedFile* copied,
                         std::size_t copiedCount);

}  // namespace qmel
