// Program starts on Windows: the command line as one text, started the way
// WinExec starts it, and never waited for.

#include "platform/win32/Win32Platform.h"

#include "platform/dos/ProgramKind.h"
#include "platform/win32/FolderSecurity.h"
#include "platform/win32/Win32DosboxStart.h"

#include <optional>

#include <windows.h>
#include <shellapi.h>

namespace qmel {

namespace {

std::string systemMessage(DWORD error)
{
    char* text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length ? std::string(text, length) : "error " + std::to_string(error);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n' || message.back() == ' ' ||
                                message.back() == '.'))
        message.pop_back();
    return message;
}

// The program file's kind from its first bytes, read from the file open.
// error set when it cannot be read.
ProgramKind kindOf(HANDLE file, DWORD& error)
{
    error = 0;
    LARGE_INTEGER size{};
    std::string head(ProgramHeadSize, '\0');
    DWORD got = 0;
    if (!GetFileSizeEx(file, &size) || !ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &got, nullptr))
        error = GetLastError();
    head.resize(got);
    std::string newHeader(4, '\0');
    DWORD newGot = 0;
    const auto offset = newHeaderOffset(head, static_cast<std::uint64_t>(size.QuadPart));
    if (!error && offset && SetFilePointer(file, static_cast<LONG>(*offset), nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER)
        ReadFile(file, newHeader.data(), 4, &newGot, nullptr);
    newHeader.resize(newGot);
    return programKind(head, static_cast<std::uint64_t>(size.QuadPart), newHeader);
}

// The program file, open for reading while it is started: others may read
// it, but neither write, rename nor delete it, so the file checked is the
// file that runs.
class OpenProgram {
public:
    explicit OpenProgram(const std::string& path)
        : handle_(CreateFileA(path.c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)),
          error_(handle_ == INVALID_HANDLE_VALUE ? GetLastError() : 0)
    {
    }
    ~OpenProgram()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    OpenProgram(const OpenProgram&) = delete;
    OpenProgram& operator=(const OpenProgram&) = delete;
    HANDLE handle() const { return handle_; }
    DWORD error() const { return error_; }

private:
    HANDLE handle_;
    DWORD error_;
};

// Whose the program is, when another user's: the file itself, and a link
// of that name as well.
std::string untrustedProgramOwner(const std::string& path, HANDLE opened)
{
    const std::string owner = untrustedOwner(opened);
    if (!owner.empty())
        return owner;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return {};
    const HANDLE link = CreateFileA(path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                    nullptr);
    if (link == INVALID_HANDLE_VALUE)
        return "an unknown owner";
    const std::string linkOwner = untrustedOwner(link);
    CloseHandle(link);
    return linkOwner;
}

// 32-bit Windows runs a DOS program itself, as WinExec ran the emulator
// there; 64-bit Windows cannot, nor can a 32-bit program under it (WoW64).
bool windowsMayRunDosPrograms()
{
    if constexpr (sizeof(void*) != 4)
        return false;
    BOOL wow64 = FALSE;
    return !IsWow64Process(GetCurrentProcess(), &wow64) || !wow64;
}

// Starts the command line as WinExec does; the system's error, or 0. Named
// in full, the program is the one run: the line's head, unquoted, is never
// read as "C:\My" of "C:\My Games\dboy.exe" nor searched for in the
// current directory.
DWORD createProcess(const std::string& program, const std::string& commandLine)
{
    // CreateProcessA may write into the command line it is given.
    std::string writable = commandLine;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program.empty() ? nullptr : program.c_str(), writable.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process))
        return GetLastError();
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

std::string baseName(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

// The directory searched for the program, named in full: "\\dboy.exe", from
// an empty emulator directory, lies in the root of the current drive, and a
// relative one in the current directory.
std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("\\/");
    std::string directory = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 2 ? 3 : slash);
    if (directory.empty())
        directory = "\\";
    const DWORD size = GetFullPathNameA(directory.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return directory;
    std::string full(size, '\0');
    const DWORD length = GetFullPathNameA(directory.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return directory;
    full.resize(length);
    return full;
}

}  // namespace

std::string Win32Platform::startDetached(const ProgramStart& start)
{
    std::string program;
    // Held until the program has started.
    std::optional<OpenProgram> opened;
    if (!start.searchPath) {
        opened.emplace(start.program);
        DWORD error = opened->error();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return baseName(start.program) + " not found in " + directoryOf(start.program);
        ProgramKind kind = ProgramKind::NotAProgram;
        if (!error) {
            const std::string owner = untrustedProgramOwner(start.program, opened->handle());
            if (!owner.empty())
                return baseName(start.program) + " is not run: " + fullPath(start.program) + " belongs to " + owner;
            kind = kindOf(opened->handle(), error);
        }
        program = fullPath(start.program);
        if (program.empty())
            return "Cannot start " + start.program + ": " + systemMessage(GetLastError());
        // Where Windows has no DOS subsystem, or cannot start this program
        // in it, DOSBox stands in for it.
        if (!error && kind == ProgramKind::Dos) {
            if (windowsMayRunDosPrograms() && createProcess(program, start.commandLine) == 0)
                return {};
            const std::string dosbox = findDosbox();
            if (dosbox.empty())
                return "DOSBox is not installed: install DOSBox 0.74 for Windows";
            return startDosProgram(start, dosbox);
        }
    }
    if (const DWORD failure = createProcess(program, start.commandLine))
        return "Cannot start " + start.program + ": " + systemMessage(failure);
    return {};
}

std::string Win32Platform::openAddress(const std::string& address)
{
    // Values of 32 or less are errors.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32)
        return {};
    return "Cannot open " + address + ": " + systemMessage(result == SE_ERR_NOASSOC ? ERROR_NO_ASSOCIATION
                                                                                   : static_cast<DWORD>(result));
}

}  // namespace qmel
