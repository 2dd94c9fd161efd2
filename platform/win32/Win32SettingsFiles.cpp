// Settings files on Windows: the bounded read and the atomic replace.
// Windows' file systems ignore letter case themselves; a name is looked up
// only to keep the letter case it is stored in.

#include "platform/win32/Win32Platform.h"

#include "platform/win32/FolderSecurity.h"
#include "platform/win32/Win32Paths.h"

#include <algorithm>
#include <windows.h>

namespace qmel {

namespace {

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    bool close()
    {
        const bool closed = !valid() || CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

bool writeAll(HANDLE file, const std::string& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
        DWORD count = 0;
        if (!WriteFile(file, bytes.data() + written, chunk, &count, nullptr) || count == 0)
            return false;
        written += count;
    }
    return true;
}

}  // namespace

std::string Win32Platform::resolveName(const std::string& path)
{
    // Never a pattern: "*" and "?" name no file.
    if (path.find_first_of("*?") != std::string::npos)
        return path;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return path;
    FindClose(search);
    const std::size_t separator = path.find_last_of("\\/:");
    return path.substr(0, separator == std::string::npos ? 0 : separator + 1) + found.cFileName;
}

ReadStatus Win32Platform::readFile(const std::string& path, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    Handle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Only a file on a disk: not a device such as CON or a pipe.
    if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK)
        return ReadStatus::CannotOpen;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0)
        return ReadStatus::CannotOpen;
    if (static_cast<unsigned long long>(size.QuadPart) > maxBytes)
        return ReadStatus::TooLarge;

    // The file may grow while we read: one byte beyond the limit tells.
    const std::size_t limit = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
    std::string data(std::min(limit, static_cast<std::size_t>(size.QuadPart) + 1), '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == data.size()) {
            if (data.size() == limit)
                break;
            data.resize(std::min(limit, data.size() * 2));
        }
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - filled, 1u << 30));
        DWORD count = 0;
        if (!ReadFile(file.get(), data.data() + filled, chunk, &count, nullptr))
            return ReadStatus::CannotOpen;
        if (count == 0)
            break;
        filled += count;
    }
    if (filled > maxBytes)
        return ReadStatus::TooLarge;
    data.resize(filled);
    bytes = std::move(data);
    return ReadStatus::Ok;
}

WriteStatus Win32Platform::replaceFile(const std::string& path, const std::string& bytes)
{
    // Never put a file in place of a directory, nor over a file its owner
    // made read-only (MoveFileEx would on some systems).
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)))
        return WriteStatus::CannotCreate;
    // Only an entry of the user's (or the system's) is replaced: never
    // another user's file, nor their link or junction, the entry itself.
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        Handle entry(CreateFileA(path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                 nullptr));
        if (!entry.valid() || !untrustedOwner(entry.get()).empty())
            return WriteStatus::CannotCreate;
    }

    const std::string directory = directoryOf(path);
    char temporary[MAX_PATH + 1] = {};
    if (!GetTempFileNameA(directory.empty() ? "." : directory.c_str(), "qml", 0, temporary))
        return WriteStatus::CannotCreate;

    Handle file(CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        DeleteFileA(temporary);
        return WriteStatus::CannotCreate;
    }
    const bool written = writeAll(file.get(), bytes) && FlushFileBuffers(file.get());
    if (!file.close() || !written) {
        DeleteFileA(temporary);
        return WriteStatus::ShortWrite;
    }
    if (!MoveFileExA(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary);
        return WriteStatus::CannotCreate;
    }
    return WriteStatus::Ok;
}

}  // namespace qmel
