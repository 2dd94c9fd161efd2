// The current directory, directory tests and searches, and drives. Settings
// files and program starts have files of their own.

#include "platform/win32/Win32Platform.h"

#include "platform/win32/Win32Paths.h"

#include <string_view>

#include <windows.h>

namespace qmel {

Win32Platform::Win32Platform(const DriveQueries& drives) : drives_(drives) {}

// --- current directory -----------------------------------------------------------

std::string Win32Platform::currentDirectory()
{
    std::string buffer(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0)
            return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(length);
    }
}

int Win32Platform::changeDirectory(const std::string& path)
{
    // "D:" and "D:GAMES" are taken on the directory last current on D, which
    // this layer remembers itself (the process's "=D:" is not kept everywhere).
    if (isDriveRelative(path)) {
        const std::string rest = path.substr(2);
        const std::string base = rememberedOrRoot(upperAscii(path.substr(0, 2)) + "\\");
        return enter(rest.empty() ? base : joinWin32(base, rest));
    }
    return enter(path);
}

int Win32Platform::enterVolume(const std::string& volumeRoot)
{
    const std::string remembered = rememberedOrRoot(volumeRoot);
    // A remembered directory may have gone since; the root is the way back in.
    if (remembered != volumeRoot && enter(remembered) == 0)
        return 0;
    return enter(volumeRoot);
}

int Win32Platform::enter(const std::string& path)
{
    const int error = drives_.setCurrentDirectory(path);
    if (error == 0)
        rememberCurrentDirectory();
    return error;
}

void Win32Platform::rememberCurrentDirectory()
{
    const std::string directory = currentDirectory();
    if (!directory.empty())
        lastDirectoryOnVolume_[upperAscii(volumeRootOfAbsolute(directory))] = directory;
}

std::string Win32Platform::rememberedOrRoot(const std::string& volumeRoot) const
{
    const auto remembered = lastDirectoryOnVolume_.find(upperAscii(volumeRoot));
    return remembered == lastDirectoryOnVolume_.end() ? volumeRoot : remembered->second;
}

// --- tests and searches ----------------------------------------------------------

bool Win32Platform::isDirectory(const std::string& path)
{
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    SetErrorMode(previous);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32Platform::fileExists(const std::string& path)
{
    // A search, as the name may not hold wildcards of its own.
    if (path.find_first_of("*?") != std::string::npos)
        return false;
    WIN32_FIND_DATAA found;
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
    const HANDLE search = FindFirstFileA(path.c_str(), &found);
    SetErrorMode(previous);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return false;
    FILETIME local;
    SYSTEMTIME time;
    if (!FileTimeToLocalFileTime(&found.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &time))
        return false;
    return time.wYear >= 1980 && time.wYear <= 2107;
}

int Win32Platform::listDirectory(const std::string& path, DirectoryEntries& entries)
{
    entries.clear();
    // Every entry, matched later by the program's own masks: FindFirstFileA
    // would also match a mask against a name's 8.3 alias ("*.gbc" finding
    // LongGameName.gbcx), which no user can see in the list.
    WIN32_FIND_DATAA found;
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
    const HANDLE search = FindFirstFileA(joinWin32(path, "*").c_str(), &found);
    const DWORD openError = search == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    SetErrorMode(previous);
    if (search == INVALID_HANDLE_VALUE) {
        // An empty drive root has not even "." and "..".
        if (openError == ERROR_FILE_NOT_FOUND || openError == ERROR_NO_MORE_FILES)
            return isDirectory(path) ? 0 : ERROR_PATH_NOT_FOUND;
        return static_cast<int>(openError);
    }
    do {
        const std::string_view name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        const DWORD attributes = found.dwFileAttributes;
        if (!entries.push_back({name, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                                (attributes & FILE_ATTRIBUTE_HIDDEN) != 0, (attributes & FILE_ATTRIBUTE_SYSTEM) != 0})) {
            FindClose(search);
            entries.clear();
            return ERROR_NOT_ENOUGH_MEMORY;
        }
    } while (FindNextFileA(search, &found));
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        entries.clear();
        return static_cast<int>(error);
    }
    return 0;
}

// --- drives --------------------------------------------------------------------------

std::vector<Volume> Win32Platform::volumes()
{
    std::vector<Volume> result;
    const std::uint32_t present = drives_.logicalDrives();
    for (int letter = 0; letter < 26; ++letter) {
        if (!(present & (std::uint32_t{1} << letter)))
            continue;
        const std::string drive{static_cast<char>('A' + letter), ':'};
        Volume volume;
        volume.root = drive + "\\";
        switch (drives_.driveType(volume.root)) {
        case DRIVE_REMOVABLE:
            volume.kind = VolumeKind::Removable;
            break;
        case DRIVE_FIXED:
            volume.kind = VolumeKind::Fixed;
            break;
        case DRIVE_REMOTE:
            volume.kind = VolumeKind::Network;
            volume.networkName = drives_.networkName(drive);
            break;
        case DRIVE_CDROM:
            volume.kind = VolumeKind::CdRom;
            break;
        case DRIVE_RAMDISK:
            volume.kind = VolumeKind::RamDisk;
            break;
        default:
            continue;  // unknown, or no root directory
        }
        // A removable medium is not touched: a floppy drive would spin up.
        VolumeFacts facts;
        if (volume.kind != VolumeKind::Removable && drives_.volumeFacts(volume.root, facts)) {
            volume.label = facts.label;
            volume.fileSystemType = facts.fileSystemType;
        }
        result.push_back(volume);
    }
    return result;
}

std::string Win32Platform::volumeRootOf(const std::string& directory)
{
    const std::string root = volumeRootOfAbsolute(directory);
    return root.empty() ? volumeRootOfAbsolute(currentDirectory()) : root;
}

CaseFlags Win32Platform::caseFlags(const std::string& directory)
{
    VolumeFacts facts;
    // Unreadable flags: what Windows' own file systems do.
    if (!drives_.volumeFacts(volumeRootOf(directory), facts))
        return {false, true};
    return {(facts.flags & FILE_CASE_SENSITIVE_SEARCH) != 0,
            (facts.flags & (FILE_CASE_PRESERVED_NAMES | FILE_CASE_SENSITIVE_SEARCH)) != 0};
}

Platform& systemPlatform()
{
    static Win32Platform platform;
    return platform;
}

int errorCodeForUser(int osErrorCode)
{
    // Windows' own codes are the ones the user sees.
    return osErrorCode;
}

}  // namespace qmel
