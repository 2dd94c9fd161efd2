#pragma once

// A folder of QMel's own that DOSBox mounts in place of a folder others may
// write, as on POSIX: only the user may write it, so no entry another user
// makes at any moment can change which file a DOS name opens or which
// program runs. The files a run needs are copied in, each opened once; what
// the program wrote goes back when the run ends, by the waiter
// (DosboxWaiter.h), so nothing is lost if QMel ends first.

#include <windows.h>

#include <string>
#include <vector>

namespace qmel {

// A file as GetFileInformationByHandle saw it.
struct FileState {
    DWORD volume = 0, indexHigh = 0, indexLow = 0;
    ULONGLONG size = 0;
    ULONGLONG written = 0;  // last write time
    bool operator==(const FileState&) const = default;
};

// A file copied into the folder from the folder it stands for.
struct CopiedFile {
    std::string name;  // the same in both folders
    FileState original;
    FileState copy;
    // Changes the program made go back; never for the ROM or the program.
    bool returnChanges = false;
};

struct PrivateFolder {
    std::string path;      // in QMel's own folder; what DOSBox mounts
    std::string original;  // the folder it stands for
    // The original folder, open without sharing deletion from the start
    // until its files are back: Windows renames no folder that is open so,
    // nor one above it, so its path names that very folder all along.
    HANDLE held = nullptr;
    std::vector<CopiedFile> copied;
};

// Makes an empty folder, for the user alone, in QMel's folder in the local
// application data, for the folder original, and holds original open. Empty,
// or why not. The caller closes made.held.
std::string makePrivateFolder(const std::string& original, PrivateFolder& made);

// Copies the file open as from (with GENERIC_READ) into folder as name.
// Empty, or why not.
std::string copyInto(PrivateFolder& folder, HANDLE from, const std::string& name, bool returnChanges);

// After the run: every file the program made or changed in the folder goes
// back to the original folder, a new one only under a name still free
// there, a changed one only over the file it was copied from while that is
// unchanged; then the copies go, and the folder when it is empty. What
// cannot go back stays in the folder. Nothing goes back when the original's
// path no longer names the folder held.
void returnPrivateFolder(const PrivateFolder& folder);

// A start that does not happen: its copies go, and the folder.
void abandonPrivateFolder(const PrivateFolder& folder);

// The folders as one line of text for the waiter, held handles by their
// values, and back; false when the text is not such a line.
std::string encodePrivateFolders(const std::vector<PrivateFolder>& folders);
bool decodePrivateFolders(const std::string& text, std::vector<PrivateFolder>& folders);

}  // namespace qmel
