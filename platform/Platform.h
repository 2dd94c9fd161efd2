#pragma once

// The operating-system layer. Everything above it speaks of volumes and
// directories as byte strings; one implementation per OS is chosen by CMake.
//
// How each OS behaves:
// - Names and paths are raw bytes, never converted. On POSIX a name that is not
//   valid UTF-8 is listed, opened and passed to a started program unchanged.
// - A volume is a mounted file system, named by its root (on POSIX the mount
//   point, on Windows a drive root such as "C:\").
// - Error codes are the OS's own (errno on POSIX); errorCodeForUser() maps them
//   onto the small table of codes the user sees.

#include "platform/DirectoryEntries.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qmel {

enum class VolumeKind { Removable, Fixed, Network, CdRom, RamDisk };

struct Volume {
    std::string root;         // mount point on POSIX, shown exactly
    VolumeKind kind = VolumeKind::Fixed;
    std::string label;        // empty when the volume has none or it cannot be read
    std::string networkName;  // the remote source of a network volume ("//server/roms")
    std::string fileSystemType;
};

struct CaseFlags {
    bool caseSensitive = true;
    bool casePreserving = true;
};

// One program start. POSIX executes program with arguments, bytes exact;
// Windows starts commandLine, the same start as one text, exactly as written.
struct ProgramStart {
    std::string program;
    std::vector<std::string> arguments;
    std::string commandLine;
    bool searchPath = false;
    // The index in arguments of the one that names a file, which a DOS
    // program is handed by a DOS name; the others pass as they are.
    std::optional<std::size_t> fileArgument = std::nullopt;
};

enum class ReadStatus { Ok, CannotOpen, TooLarge };
enum class WriteStatus { Ok, CannotCreate, ShortWrite };

class Platform {
public:
    virtual ~Platform() = default;

    // --- current directory -------------------------------------------------
    // The absolute current directory as the OS reports it (POSIX: getcwd, no
    // trailing "/" except "/" itself). Empty if it cannot be read.
    virtual std::string currentDirectory() = 0;
    // Changes the current directory. Returns 0, or the OS error code; a failure
    // leaves the current directory as it was. Remembers, per volume, the last
    // directory made current on it.
    virtual int changeDirectory(const std::string& path) = 0;
    // Enters the directory last made current on the volume during this run, or
    // the volume's root when there is none or it has gone. 0 or an error code.
    virtual int enterVolume(const std::string& volumeRoot) = 0;

    // --- tests and searches ------------------------------------------------
    virtual bool isDirectory(const std::string& path) = 0;
    // A regular file (after links) whose modification time in local time lies
    // in the years 1980 to 2107. FIFOs, sockets and devices fail.
    virtual bool fileExists(const std::string& path) = 0;
    // All entries of a directory but "." and "..", in one pass, unsorted.
    // Returns 0 or an error code; entries is empty after a failure.
    virtual int listDirectory(const std::string& path, DirectoryEntries& entries) = 0;

    // --- reading off the window's thread -------------------------------------
    // Gives the calling thread a current directory of its own, a copy of the
    // process's, so that it can enter directories (and wait there on a slow
    // file system) without moving the process's. False where the OS cannot;
    // the browser then reads on the window's thread.
    virtual bool takeOwnCurrentDirectory() { return false; }
    // The calling thread's current directory held open, for another thread to
    // enter without looking its path up again; -1 when it cannot be held.
    virtual int holdCurrentDirectory() { return -1; }
    // Makes a held directory the calling thread's (the process's) current one,
    // and lets it go. 0 or an error code.
    virtual int enterHeldDirectory(int held) { return held < 0 ? 2 : 0; }
    virtual void releaseHeldDirectory(int) {}

    // --- volumes -------------------------------------------------------------
    // The volumes a file manager would show, in a stable order.
    virtual std::vector<Volume> volumes() = 0;
    // The root of the volume that holds an absolute directory: on POSIX the
    // mount point that is its longest prefix ("/" at the least).
    virtual std::string volumeRootOf(const std::string& directory) = 0;
    // Case flags of the volume that holds a directory.
    virtual CaseFlags caseFlags(const std::string& directory) = 0;

    // --- settings files ------------------------------------------------------
    // The name of an existing entry for path: path itself when it exists, else
    // the first in byte order of the entries in the same directory whose
    // names equal it ignoring ASCII case, else path unchanged. On Windows,
    // whose file systems ignore case themselves, the name as stored.
    virtual std::string resolveName(const std::string& path) = 0;
    // Reads a whole file, at most maxBytes (checked before reading).
    virtual ReadStatus readFile(const std::string& path, std::size_t maxBytes, std::string& bytes) = 0;
    // Replaces a file. An existing file the user may not write is never
    // replaced (CannotCreate). Where it can, the replace is atomic: on any
    // failure the old file is intact and no temporary file is left behind.
    // When no copy can take the old file's place (a directory the user may not
    // write, a copy that would change owner, a sticky directory, a mount point),
    // the old file is written in place: overwritten from its start, then cut
    // to the new length, then synced; a failed write then gives ShortWrite and
    // may leave the file part old, part new. Only a file with one link is
    // written in place (CannotCreate otherwise). Only a file of the user's
    // (or the system's) is replaced, and a symbolic link is followed only
    // when it is the user's (or the system's) too, whatever the directory's
    // mode: CannotCreate otherwise. Nothing but the file is touched: other
    // names alike but for letter case stay.
    virtual WriteStatus replaceFile(const std::string& path, const std::string& bytes) = 0;

    // --- program starts ------------------------------------------------------
    // Starts a program detached, without a shell: it inherits the current
    // directory and environment, is never waited for and leaves no zombie.
    // With searchPath the program is looked up on PATH. Otherwise the
    // program file's first bytes choose how it runs (platform/dos): a DOS
    // program through DOSBox, its file arguments handed over by DOS names.
    // Returns an empty text when the program was started, else a short
    // reason the user can act on. Returns without waiting for the program.
    virtual std::string startDetached(const ProgramStart& start) = 0;
    // Opens an address such as "mailto:someone@example.org" with the user's
    // handler for it (POSIX: xdg-open on PATH; Windows: the shell's "open"),
    // detached. Returns "" or a short reason, as startDetached does.
    virtual std::string openAddress(const std::string& address) = 0;
};

// The platform of the machine the program runs on.
Platform& systemPlatform();

// Maps an OS error code onto the code shown to the user: 2 file not found,
// 3 invalid filename, 4 too many open files, 5 access denied, 21 not ready;
// any other code is returned unchanged.
int errorCodeForUser(int osErrorCode);

}  // namespace qmel
