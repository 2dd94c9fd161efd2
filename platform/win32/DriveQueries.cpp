/*
 * Binds DriveQueries to the real Win32 calls. Volume reads and directory changes suppress the
 * critical-error dialog that an empty drive would otherwise raise.
 */
#include "platform/win32/DriveQueries.h"

#include <windows.h>
#include <winnetwk.h>

namespace qmel {

namespace {

std::uint32_t systemLogicalDrives()
{
    return GetLogicalDrives();
}

unsigned systemDriveType(const std::string& root)
{
    return GetDriveTypeA(root.c_str());
}

bool systemVolumeFacts(const std::string& root, VolumeFacts& facts)
{
    char label[MAX_PATH + 1] = {};
    char fileSystem[MAX_PATH + 1] = {};
    DWORD serial = 0, maxComponent = 0, flags = 0;
    // An empty drive must not ask the user to insert a disk.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
    const BOOL read = GetVolumeInformationA(root.c_str(), label, sizeof label, &serial, &maxComponent, &flags,
                                            fileSystem, sizeof fileSystem);
    SetErrorMode(previous);
    if (!read)
        return false;
    facts.label = label;
    facts.fileSystemType = fileSystem;
    facts.flags = flags;
    return true;
}

std::string systemNetworkName(const std::string& drive)
{
    // A remote name longer than 1024 bytes makes the call fail, which yields "".
    char remote[1024] = {};
    DWORD size = sizeof remote;
    if (WNetGetConnectionA(drive.c_str(), remote, &size) != NO_ERROR)
        return {};
    return remote;
}

int systemSetCurrentDirectory(const std::string& path)
{
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
    const BOOL changed = SetCurrentDirectoryA(path.c_str());
    const DWORD error = changed ? 0 : GetLastError();
    SetErrorMode(previous);
    // An error code of 0 is mapped to ERROR_PATH_NOT_FOUND, so a failure can never look like
    // success.
    return changed ? 0 : static_cast<int>(error == 0 ? ERROR_PATH_NOT_FOUND : error);
}

}  // namespace

DriveQueries systemDriveQueries()
{
    // The order of these functions must match the field order in DriveQueries.
    return {systemLogicalDrives, systemDriveType, systemVolumeFacts, systemNetworkName, systemSetCurrentDirectory};
}

}  // namespace qmel
