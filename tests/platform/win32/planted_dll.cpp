// A DLL that does nothing: planted in a folder, it shows whether a program
// loads DLLs from there.

#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
