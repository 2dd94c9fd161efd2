// The test tree on Windows, through the ANSI functions only, so that names
// reach the file system as the bytes the tests wrote.

#include "support/TempDir.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace qmel::test {

namespace {

// Returns everything before the last backslash, or "" when there is none, which stops
// createDirectories.
std::string parentOf(const std::string& path)
{
    const std::size_t cut = path.find_last_of('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// Recurses up to the top first, then creates each missing ancestor on the way back down. It stops
// at "" or at a drive root such as "C:\". ERROR_ALREADY_EXISTS is tolerated, in case the directory
// was made in between.
void createDirectories(const std::string& path)
{
    if (path.empty() || (path.size() == 3 && path[1] == ':'))
        return;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    createDirectories(parentOf(path));
    if (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        throw std::runtime_error("cannot create " + path);
}

// Depth-first: each directory is emptied before RemoveDirectoryA is called. Failures are not
// reported, so some entries may remain.
void removeTree(const std::string& path)
{
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            const std::string child = path + "\\" + name;
            // Tests may have made entries read-only.
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(child);
            else
                DeleteFileA(child.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // Runs even when the search found nothing, so an empty directory is removed too.
    RemoveDirectoryA(path.c_str());
}

std::string currentDirectory()
{
    char buffer[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, buffer);
    // A return of MAX_PATH or more is the size needed, not a copied path, so that case gives "".
    return length > 0 && length < MAX_PATH ? std::string(buffer, length) : std::string();
}

}  // namespace

int onPlatform(int posix, int windows)
{
    (void)posix;
    return windows;
}

std::string onPlatform(const std::string& posix, const std::string& windows)
{
    (void)posix;
    return windows;
}

// For example, "/games/gb" becomes "\games\gb" and then "C:\games\gb". A path starting with "\\"
// after the replacement is left without a drive.
std::string native(const std::string& posixPath)
{
    std::string path = posixPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    if (path.starts_with('\\') && !path.starts_with("\\\\"))
        path = "C:" + path;
    return path;
}

TempDir::TempDir()
{
    char base[MAX_PATH];
    if (!GetTempPathA(MAX_PATH, base))
        throw std::runtime_error("cannot make a temporary directory");
    // Named as GetTempFileName names its files, but taken by creating the
    // directory itself: a name reserved as a file is free again once that
    // file is deleted, and a suite running beside this one in the same
    // prefix took it in between.
    std::string unique;
    // Seeding from the tick count and the process id gives suites started together different first
    // names to try.
    const DWORD start = GetTickCount() ^ (GetCurrentProcessId() << 4);
    for (DWORD step = 0; unique.empty(); ++step) {
        // Only the low 16 bits are used: start 0x12345 at step 1 gives 0x2346, and so
        // "qmt2346.tmp".
        const DWORD number = (start + step) & 0xffff;
        // After 0x10000 tries, every 16-bit number has been tried once.
        if (step > 0xffff)
            throw std::runtime_error("cannot make a temporary directory: every name is taken");
        if (number == 0)
            continue;
        char name[16];
        std::snprintf(name, sizeof name, "qmt%lX.tmp", static_cast<unsigned long>(number));
        const std::string candidate = std::string(base) + name;
        // Creating the directory is itself the claim. If another process already holds the name,
        // the call fails with ERROR_ALREADY_EXISTS and the loop tries the next number. Any other
        // error stops the loop with an exception.
        if (CreateDirectoryA(candidate.c_str(), nullptr))
            unique = candidate;
        else if (GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot make a temporary directory");
    }
    // The long form, as the current directory reports it.
    char full[MAX_PATH];
    const DWORD length = GetLongPathNameA(unique.c_str(), full, MAX_PATH);
    // Falls back to the name as created when the long form cannot be had or does not fit.
    path_ = length > 0 && length < MAX_PATH ? std::string(full, length) : unique;
}

TempDir::~TempDir()
{
    removeTree(path_);
}

void TempDir::write(const std::string& name, const std::string& bytes) const
{
    const std::string target = *this / name;
    createDirectories(parentOf(target));
    // A share mode of 0 keeps other openers out while writing, and CREATE_ALWAYS truncates any
    // earlier file.
    const HANDLE file =
        CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot write " + target);
    DWORD written = 0;
    // ok also requires that every byte was written.
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    // The handle is closed before anything is thrown, so it is released on every path.
    CloseHandle(file);
    if (!ok)
        throw std::runtime_error("cannot write " + target);
}

void TempDir::makeDirectory(const std::string& name) const
{
    createDirectories(*this / name);
}

std::string readBytes(const std::string& path)
{
    // Sharing deletion too: a file just renamed into place (a record) is
    // still open for deletion by the program that renamed it, for a moment.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot read " + path);
    std::string bytes;
    char buffer[65536];
    DWORD count = 0;
    // Stops at end of file (count 0) or on a read error, and returns whatever was read.
    while (ReadFile(file, buffer, sizeof buffer, &count, nullptr) && count > 0)
        bytes.append(buffer, count);
    CloseHandle(file);
    return bytes;
}

bool pathExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> listNames(const std::string& directory)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((directory + "\\*").c_str(), &found);
    // Unlike removeTree, this throws when the directory cannot be listed.
    if (search == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot list " + directory);
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// previous_ is taken before the change; when it could not be read it is empty, and the destructor
// then leaves the current directory where it is.
ScopedCurrentDirectory::ScopedCurrentDirectory(const std::string& directory) : previous_(currentDirectory())
{
    if (!SetCurrentDirectoryA(directory.c_str()))
        throw std::runtime_error("cannot enter " + directory);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory()
{
    if (!previous_.empty())
        SetCurrentDirectoryA(previous_.c_str());
}

}  // namespace qmel::test
