// Stands in for the emulator in Windows tests, built as dboy.exe: records
// where and how it was started. One file per start, "<pid>.rec" in
// %QMEL_RECORDER_DIR% (else "records" beside the program): the current
// directory, then the whole command line as GetCommandLineA() gives it, each
// followed by a NUL byte. Written to a temporary name and renamed, so a reader
// never sees half a record.

#include <windows.h>

#include <cstdio>
#include <string>

int main()
{
    std::string directory(32768, '\0');
    DWORD length = GetEnvironmentVariableA("QMEL_RECORDER_DIR", directory.data(), static_cast<DWORD>(directory.size()));
    if (length == 0 || length >= directory.size()) {
        length = GetModuleFileNameA(nullptr, directory.data(), static_cast<DWORD>(directory.size()));
        if (length == 0 || length >= directory.size())
            return 2;
        directory.resize(length);
        directory = directory.substr(0, directory.find_last_of('\\')) + "\\records";
    } else {
        directory.resize(length);
    }

    std::string record(32768, '\0');
    const DWORD cwdLength = GetCurrentDirectoryA(static_cast<DWORD>(record.size()), record.data());
    record.resize(cwdLength < record.size() ? cwdLength : 0);
    record.push_back('\0');
    record += GetCommandLineA();
    record.push_back('\0');

    const std::string base = directory + "\\" + std::to_string(GetCurrentProcessId());
    const std::string temporary = base + ".tmp";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out)
        return 3;
    const bool written = std::fwrite(record.data(), 1, record.size(), out) == record.size();
    if (std::fclose(out) != 0 || !written)
        return 4;
    return MoveFileExA(temporary.c_str(), (base + ".rec").c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 5;
}
