#include "platform/win32/DllSearch.h"

#include <windows.h>

namespace qmel {

void loadDllsFromTheSystemOnly()
{
    // Windows 7 has SetDefaultDllDirectories only with its update KB2533623:
    // looked up, so that the program still starts without it.
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")));
    if (setDefault)
        setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Takes the current directory out of the older search order as well.
    SetDllDirectoryA("");
}

}  // namespace qmel
