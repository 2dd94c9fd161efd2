/*
 * Makes a run folder under the user's local application data whose only access entry is the
 * current user, copies chosen files into it, and later writes changes back to the original folder.
 * makePrivateFolder comes first: it holds the original folder open, so returnPrivateFolder can
 * check by volume serial and file index that the path still names that folder. copyInto records
 * each file's identity, size and write time at the source and at the copy. returnFile compares
 * these to skip unchanged copies and to overwrite only the very file copied in. The encode and
 * decode pair turns the folder list into one line of text.
 */
#include "platform/win32/Win32PrivateFolder.h"

#include "platform/win32/FolderSecurity.h"

#include <aclapi.h>
#include <shlobj.h>

#include <cstdint>
#include <sstream>

namespace qmel {

namespace {

std::string join(const std::string& folder, const std::string& name) { return folder + "\\" + name; }

// Identity is the volume serial plus the 64-bit file index. Size and write time join their high
// and low halves: nFileSizeHigh 1 and nFileSizeLow 5 give 4294967301.
bool stateOf(HANDLE file, FileState& state, BY_HANDLE_FILE_INFORMATION& information)
{
    if (!GetFileInformationByHandle(file, &information))
        return false;
    state.volume = information.dwVolumeSerialNumber;
    state.indexHigh = information.nFileIndexHigh;
    state.indexLow = information.nFileIndexLow;
    state.size = (static_cast<ULONGLONG>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    state.written = (static_cast<ULONGLONG>(information.ftLastWriteTime.dwHighDateTime) << 32) |
                    information.ftLastWriteTime.dwLowDateTime;
    return true;
}

// Reparse points are excluded, so a link put in a folder is never followed or copied through.
bool isPlainFile(const BY_HANDLE_FILE_INFORMATION& information)
{
    return !(information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

// Copies from's whole content over to, from the start.
bool copyContent(HANDLE from, HANDLE to)
{
    // Both pointers go back to the start so the whole source is copied even through a used handle.
    // SetEndOfFile then trims a longer target: 60 bytes over 100 leaves 60.
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(from, zero, nullptr, FILE_BEGIN) || !SetFilePointerEx(to, zero, nullptr, FILE_BEGIN))
        return false;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(from, buffer, sizeof buffer, &got, nullptr))
            return false;
        if (got == 0)
            return SetEndOfFile(to) && FlushFileBuffers(to);
        DWORD put = 0;
        // A short write counts as failure.
        if (!WriteFile(to, buffer, got, &put, nullptr) || put != got)
            return false;
    }
}

// A folder of the user's that no one else may change: not a link, and its
// security says so.
bool isUsersOwn(const std::string& path)
{
    // BACKUP_SEMANTICS is needed to open a directory. OPEN_REPARSE_POINT opens a link itself, so
    // its reparse attribute shows and the test below rejects it.
    const HANDLE folder = CreateFileA(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool own = GetFileInformationByHandle(folder, &information) &&
                     (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                     !(information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && !othersMayWrite(folder);
    CloseHandle(folder);
    return own;
}

// Failure reasons carry the numeric Win32 error code.
std::string errorText(DWORD error) { return "error " + std::to_string(error); }

const CopiedFile* findCopied(const PrivateFolder& folder, const std::string& name)
{
    for (const CopiedFile& file : folder.copied) {
        if (file.name == name)
            return &file;
    }
    return nullptr;
}

// One file of the folder back where it belongs; true when it may go.
bool returnFile(const PrivateFolder& folder, const std::string& name)
{
    // Opened without following links and shared for reading only, so no one else writes the copy
    // while it is read.
    const HANDLE made = CreateFileA(join(folder.path, name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (made == INVALID_HANDLE_VALUE)
        return false;
    FileState state;
    BY_HANDLE_FILE_INFORMATION information{};
    bool done = false;
    // A copy that is not plain, or whose state cannot be read, stays and is reported as not done.
    if (stateOf(made, state, information) && isPlainFile(information)) {
        const CopiedFile* was = findCopied(folder, name);
        // A listed file needs no writing back when its changes are not wanted or its state equals
        // the one recorded after copying.
        if (was && (!was->returnChanges || state == was->copy)) {
            done = true;
        } else if (was) {
            // Only over the very file copied in, as it was then; no one else
            // writes it while this handle is open.
            const HANDLE target =
                CreateFileA(join(folder.original, name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
            FileState now;
            BY_HANDLE_FILE_INFORMATION seen{};
            // Writing happens only when the target still has the recorded identity, size and write
            // time and a single link, so a hard link elsewhere is never changed. Share mode 0
            // keeps others out during the copy.
            done = target != INVALID_HANDLE_VALUE && stateOf(target, now, seen) && isPlainFile(seen) &&
                   now == was->original && seen.nNumberOfLinks == 1 && copyContent(made, target);
            if (target != INVALID_HANDLE_VALUE)
                CloseHandle(target);
        } else {
            // A new file, only under a name still free there.
            const HANDLE target = CreateFileA(join(folder.original, name).c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (target != INVALID_HANDLE_VALUE) {
                done = copyContent(made, target);
                if (!done) {
                    // Removed by its handle: its name may be another's by now.
                    FILE_DISPOSITION_INFO remove{TRUE};
                    SetFileInformationByHandle(target, FileDispositionInfo, &remove, sizeof remove);
                }
                CloseHandle(target);
            }
        }
    }
    CloseHandle(made);
    return done;
}

// Gives an empty list when the folder cannot be searched; "." and ".." are left out.
std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(join(folder, "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

std::string hex(const std::string& text)
{
    static const char digits[] = "0123456789abcdef";
    // The 'x' keeps an empty text from vanishing in the space-separated stream: "" gives "x", and
    // "A" gives "x41".
    std::string out = "x";  // never empty
    for (unsigned char c : text) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

bool unhex(const std::string& text, std::string& out)
{
    // A valid text is 'x' plus pairs of lower-case hex digits, so its length is odd.
    if (text.empty() || text[0] != 'x' || text.size() % 2 == 0)
        return false;
    if (text.find_first_not_of("0123456789abcdef", 1) != std::string::npos)
        return false;
    out.clear();
    for (std::size_t i = 1; i < text.size(); i += 2) {
        const auto digit = [](char c) { return c >= 'a' ? c - 'a' + 10 : c - '0'; };
        out.push_back(static_cast<char>(digit(text[i]) * 16 + digit(text[i + 1])));
    }
    return true;
}

void put(std::ostringstream& out, const FileState& state)
{
    out << ' ' << state.volume << ' ' << state.indexHigh << ' ' << state.indexLow << ' ' << state.size << ' '
        << state.written;
}

// False as soon as any of the five numbers is missing or not numeric.
bool get(std::istringstream& in, FileState& state)
{
    return static_cast<bool>(in >> state.volume >> state.indexHigh >> state.indexLow >> state.size >> state.written);
}

}  // namespace

std::string makePrivateFolder(const std::string& original, PrivateFolder& made)
{
    char local[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathA(nullptr, local, CSIDL_LOCAL_APPDATA, FALSE) || !local[0])
        return "the user has no local application data folder";
    const std::string base = join(local, "QMel");
    // The result is ignored: an existing folder is fine, and the ownership check that follows
    // decides.
    CreateDirectoryA(base.c_str(), nullptr);
    // No one else may rename QMel's folder away or put another in its place.
    if (!isUsersOwn(local) || !isUsersOwn(base))
        return base + " is not the user's own private folder";
    const PSID user = currentUser();
    EXPLICIT_ACCESSA access{};
    access.grfAccessPermissions = GENERIC_ALL;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_USER;
    // The one access entry gives the current user full rights, inherited by everything made
    // inside.
    access.Trustee.ptstrName = static_cast<LPSTR>(user);
    PACL dacl = nullptr;
    if (!user || SetEntriesInAclA(1, &access, nullptr, &dacl) != ERROR_SUCCESS)
        return "the user's own rights cannot be written down";
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, dacl, FALSE);
    // Protection stops the base folder's entries from being inherited, so only the user's entry
    // applies.
    SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
    // Process id, a counter kept across calls and the tick count make the name. Only
    // ERROR_ALREADY_EXISTS retries, at most 100 times; any other error ends the loop.
    static unsigned made_count = 0;
    DWORD error = ERROR_ALREADY_EXISTS;
    std::string path;
    for (int attempt = 0; attempt < 100 && error == ERROR_ALREADY_EXISTS; ++attempt) {
        path = join(base, "drive-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made_count) + "-" +
                              std::to_string(GetTickCount64()));
        error = CreateDirectoryA(path.c_str(), &attributes) ? 0 : GetLastError();
    }
    // The access list is needed only while the folder is created.
    LocalFree(dacl);
    if (error)
        return "cannot make a folder in " + base + ": " + errorText(error);
    // Held open without FILE_SHARE_DELETE, so no one can get the delete access a rename or
    // deletion needs while it is held.
    made.held = CreateFileA(original.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (made.held == INVALID_HANDLE_VALUE) {
        // Set to nullptr, not INVALID_HANDLE_VALUE, so that later tests of held read it as absent.
        made.held = nullptr;
        const DWORD why = GetLastError();
        RemoveDirectoryA(path.c_str());
        return "cannot hold " + original + " open: " + errorText(why);
    }
    made.path = path;
    made.original = original;
    made.copied.clear();
    return {};
}

// CREATE_NEW makes a second copy under one name fail rather than overwrite.
std::string copyInto(PrivateFolder& folder, HANDLE from, const std::string& name, bool returnChanges)
{
    CopiedFile file;
    file.name = name;
    file.returnChanges = returnChanges;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!stateOf(from, file.original, information))
        return errorText(GetLastError());
    const std::string path = join(folder.path, name);
    const HANDLE to =
        CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (to == INVALID_HANDLE_VALUE)
        return errorText(GetLastError());
    const bool copied = copyContent(from, to);
    const DWORD error = copied ? 0 : GetLastError();
    CloseHandle(to);
    // The copy's state once closed, as the waiter will compare it.
    const HANDLE closed = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    const bool known = closed != INVALID_HANDLE_VALUE && stateOf(closed, file.copy, information);
    if (closed != INVALID_HANDLE_VALUE)
        CloseHandle(closed);
    // A failed copy is removed. When the copy worked but its state could not be read,
    // ERROR_WRITE_FAULT stands in as the reason.
    if (!copied || !known) {
        DeleteFileA(path.c_str());
        return errorText(error ? error : ERROR_WRITE_FAULT);
    }
    // Recorded only after success, so copied lists exactly the copies made.
    folder.copied.push_back(std::move(file));
    return {};
}

void returnPrivateFolder(const PrivateFolder& folder)
{
    // The folder by its path now, and the one held since the start.
    const HANDLE now = CreateFileA(folder.original.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    FileState seen, held;
    BY_HANDLE_FILE_INFORMATION information{};
    // When the path no longer names the held folder, or either state is unreadable, nothing is
    // written back and the folder is left as it is.
    const bool same = now != INVALID_HANDLE_VALUE && folder.held && stateOf(now, seen, information) &&
                      stateOf(folder.held, held, information) && seen.volume == held.volume &&
                      seen.indexHigh == held.indexHigh && seen.indexLow == held.indexLow;
    if (now != INVALID_HANDLE_VALUE)
        CloseHandle(now);
    if (!same)
        return;
    // Passes repeat while any file was returned and deleted, and end after a pass that moves none.
    // Files that cannot go back stay, and RemoveDirectoryA then fails on the non-empty folder.
    for (bool more = true; more;) {
        more = false;
        for (const std::string& name : entries(folder.path)) {
            if (returnFile(folder, name) && DeleteFileA(join(folder.path, name).c_str()))
                more = true;
        }
    }
    RemoveDirectoryA(folder.path.c_str());
}

// Only listed copies are deleted; any other file left in the folder keeps RemoveDirectoryA from
// removing it.
void abandonPrivateFolder(const PrivateFolder& folder)
{
    for (const CopiedFile& file : folder.copied)
        DeleteFileA(join(folder.path, file.name).c_str());
    RemoveDirectoryA(folder.path.c_str());
}

// The layout is the count, then per folder the hex path, hex original, handle as a number and file
// count, then per file the hex name, a 0 or 1 flag and two five-number states.
std::string encodePrivateFolders(const std::vector<PrivateFolder>& folders)
{
    std::ostringstream out;
    out << folders.size();
    for (const PrivateFolder& folder : folders) {
        out << ' ' << hex(folder.path) << ' ' << hex(folder.original) << ' '
            << reinterpret_cast<std::uintptr_t>(folder.held) << ' ' << folder.copied.size();
        for (const CopiedFile& file : folder.copied) {
            out << ' ' << hex(file.name) << ' ' << (file.returnChanges ? 1 : 0);
            put(out, file.original);
            put(out, file.copy);
        }
    }
    return out.str();
}

bool decodePrivateFolders(const std::string& text, std::vector<PrivateFolder>& folders)
{
    std::istringstream in(text);
    std::size_t count = 0;
    // A missing count or more than 26 folders fails the decode before anything is allocated.
    if (!(in >> count) || count > 26)
        return false;
    folders.assign(count, {});
    for (PrivateFolder& folder : folders) {
        std::string path, original;
        std::uintptr_t held = 0;
        std::size_t files = 0;
        // More than 4096 files in one folder fails before the list is sized.
        if (!(in >> path >> original >> held >> files) || !unhex(path, folder.path) || !unhex(original, folder.original) ||
            files > 4096)
            return false;
        folder.held = reinterpret_cast<HANDLE>(held);
        folder.copied.assign(files, {});
        for (CopiedFile& file : folder.copied) {
            std::string name;
            int returnChanges = 0;
            if (!(in >> name >> returnChanges) || !unhex(name, file.name) || !get(in, file.original) ||
                !get(in, file.copy))
                return false;
            // Only 1 reads as true; any other number is false.
            file.returnChanges = returnChanges == 1;
        }
    }
    std::string rest;
    // Any text left after the last field fails the whole decode. On failure, folders may already
    // be partly filled.
    return !(in >> rest);
}

}  // namespace qmel
