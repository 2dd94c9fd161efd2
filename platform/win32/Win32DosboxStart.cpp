#include "platform/win32/Win32DosboxStart.h"

#include "platform/dos/DosNames.h"
#include "platform/dos/DosboxCommand.h"
#include "platform/dos/DosboxSettings.h"
#include "platform/dos/ProgramKind.h"
#include "platform/win32/DosboxWaiter.h"
#include "platform/win32/FolderSecurity.h"
#include "platform/win32/Win32PrivateFolder.h"

#include <algorithm>
#include <optional>
#include <windows.h>
#include <shlobj.h>

namespace qmel {

namespace {

std::string environment(const char* name)
{
    std::string value(32768, '\0');
    const DWORD length = GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

bool isFile(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// DOSBox installers name their folder after the version: "DOSBox-0.74-3".
std::string dosboxBelow(const std::string& programFiles)
{
    if (programFiles.empty())
        return {};
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((programFiles + "\\DOSBox-0.74*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return {};
    std::string program;
    do {
        const std::string candidate = programFiles + "\\" + found.cFileName + "\\DOSBox.exe";
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && isFile(candidate))
            program = candidate;  // the last listed: the newest 0.74 release
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return program;
}

struct SplitPath {
    std::string directory;  // "" for the current directory
    std::string name;
};

SplitPath split(const std::string& path)
{
    const std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos)
        return {{}, path};
    return {path.substr(0, slash == 2 && path[1] == ':' ? 3 : slash), path.substr(slash + 1)};
}

// The raw listing order, "." and ".." included, as DOSBox reads it.
std::vector<std::string> listing(const std::string& directory)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const std::string pattern = directory.empty() ? std::string("*") : directory + "\\*";
    const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.emplace_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

struct FileIdentity {
    DWORD volume = 0, indexHigh = 0, indexLow = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The file a path opens, by whatever name; nullopt when it cannot be opened.
std::optional<FileIdentity> identityOf(const std::string& path)
{
    const HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    if (!known)
        return std::nullopt;
    return FileIdentity{information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
}

// The DOS name under which a DOS program in DOSBox opens the file, or "".
// No link is made: a link would have to be removed when DOSBox ends, and no
// waiter may keep the launcher alive for that. The volume's own 8.3 name
// reaches the file through DOSBox's host calls unless DOSBox gives that name
// to another entry, and only when it opens this very file: Wine's short
// names are hashes that two names in a folder can share, and then the short
// name opens whichever is listed first. DOSBox's alias is the last resort.
// One listing of the folder, one short-name query, two opens.
std::string dosName(const std::string& directory, const std::string& name)
{
    const std::vector<std::string> names = listing(directory);
    std::size_t index = 0;
    while (index < names.size() && names[index] != name)
        ++index;
    if (index == names.size())
        return {};
    if (keepsOwnName(names, index))
        return dosUpperCase(name);

    const std::string path = directory.empty() ? name : directory + "\\" + name;
    std::string shortPath(MAX_PATH, '\0');
    const DWORD length = GetShortPathNameA(path.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
    // Without a short name (8.3 names switched off) the long one comes back.
    std::string shortName = length > 0 && length < shortPath.size() ? split(shortPath.substr(0, length)).name : name;
    if (shortName != name) {
        const std::optional<FileIdentity> file = identityOf(path);
        if (!file || identityOf(directory.empty() ? shortName : directory + "\\" + shortName) != file)
            shortName.clear();
    }
    return windowsDosName(names, index, shortName);
}

// A path from a drive's root (C:\dir) or a network share (\\server\share);
// not dir, nor . , nor \dir (from the current drive's root), nor C:dir (from
// that drive's current directory).
bool isAbsolute(const std::string& path)
{
    const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    const bool network = path.size() >= 3 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
    return drive || network;
}

// Where DOSBox keeps the user's settings, and QMel its own: the user's local
// application data, as DOSBox asks for it.
std::string localApplicationData()
{
    char path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathA(nullptr, path, CSIDL_LOCAL_APPDATA, FALSE) || !path[0])
        return {};
    return path;
}

// A whole file, at most limit bytes; "" when it cannot be read.
std::string readWhole(const std::string& path, std::size_t limit)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string text(limit, '\0');
    std::size_t filled = 0;
    DWORD got = 0;
    while (filled < text.size() &&
           ReadFile(file, text.data() + filled, static_cast<DWORD>(text.size() - filled), &got, nullptr) && got > 0)
        filled += got;
    CloseHandle(file);
    text.resize(filled);
    return text;
}

// Puts QMel's DOSBox settings in their file; "" or why not. The file is
// rewritten only when its text changes, and then replaced whole, so that a
// DOSBox starting meanwhile reads the old text or the new one.
std::string writeDosboxSettings(const std::string& path)
{
    const std::string local = localApplicationData();
    const std::string text = dosboxSettings(readWhole(
        local + "\\DOSBox\\" + DosboxUserSettingsName, DosboxUserSettingsMaxBytes));
    if (readWhole(path, text.size() + 1) == text)
        return {};
    const std::string folder = path.substr(0, path.find_last_of('\\'));
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string fresh = path + "." + std::to_string(GetCurrentProcessId()) + ".new";
    const HANDLE file = CreateFileA(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    DWORD error = 0;
    if (file == INVALID_HANDLE_VALUE) {
        error = GetLastError();
    } else {
        DWORD written = 0;
        if (!WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written != text.size())
            error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
        if (!CloseHandle(file) && !error)
            error = GetLastError();
        if (!error && !MoveFileExA(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
            error = GetLastError();
        if (error)
            DeleteFileA(fresh.c_str());
    }
    return error ? "DOSBox's settings cannot be written to " + path + ": error " + std::to_string(error) : "";
}

// DOSBox mounts a folder by its path with no trailing backslash, except a
// drive root.
std::string mountPath(const std::string& directory)
{
    std::string path = directory;
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    return path;
}


// A host folder DOSBox mounts: the folder itself, or, when others may write
// it, a folder of QMel's own holding copies of the files the run needs.
struct Drive {
    char letter;
    std::string where;       // the folder, in full
    int privateFolder = -1;  // index in StartPlan's folders, or -1

    bool isPrivate() const { return privateFolder >= 0; }
};

class StartPlan {
public:
    StartPlan() { drives_.reserve(26); }  // pointers to drives stay valid
    ~StartPlan()
    {
        // The waiter holds its own copies of the folders held.
        for (const PrivateFolder& folder : folders_) {
            if (!handedOver_)
                abandonPrivateFolder(folder);
            CloseHandle(folder.held);
        }
    }

    // The drive of a folder, added when new; nullptr with failure_ set when
    // others may write the folder and no folder of QMel's can stand in.
    const Drive* driveFor(char letter, const std::string& where)
    {
        for (const Drive& drive : drives_) {
            if (drive.letter == letter)
                return &drive;
        }
        int privateFolder = -1;
        if (othersMayWrite(where)) {
            PrivateFolder folder;
            const std::string why = makePrivateFolder(where, folder);
            if (!why.empty()) {
                failure_ = "others may write to " + where + ", and " + why;
                return nullptr;
            }
            privateFolder = static_cast<int>(folders_.size());
            folders_.push_back(std::move(folder));
        }
        drives_.push_back({letter, where, privateFolder});
        return &drives_.back();
    }

    // The folder DOSBox mounts for a drive.
    const std::string& mounted(const Drive& drive) const
    {
        return drive.isPrivate() ? folders_[static_cast<std::size_t>(drive.privateFolder)].path : drive.where;
    }

    // The DOS name of name in a drive that a folder of QMel's stands in for:
    // the file, opened once, is copied there, and the user's own files that
    // go with it (its save files) beside it. Empty with failure_ set when
    // the file cannot be copied, or when the program copied is another
    // user's.
    std::string privateDosName(const Drive& drive, const std::string& name, bool program)
    {
        PrivateFolder& folder = folders_[static_cast<std::size_t>(drive.privateFolder)];
        const std::string path = drive.where + "\\" + name;
        const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        BY_HANDLE_FILE_INFORMATION information{};
        if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &information) ||
            (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            failure_ = "cannot open " + path + ": error " +
                       std::to_string(file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_DIRECTORY);
            if (file != INVALID_HANDLE_VALUE)
                CloseHandle(file);
            return {};
        }
        if (const std::string owner = program ? untrustedOwner(file) : std::string(); !owner.empty()) {
            failure_ = name + " is not run: " + path + " belongs to " + owner;
            CloseHandle(file);
            return {};
        }
        const std::string dosName = qmel::privateDosName(name);
        const std::string copied = copyInto(folder, file, dosName, false);
        CloseHandle(file);
        if (!copied.empty()) {
            failure_ = "cannot copy " + path + " into " + folder.path + ": " + copied;
            return {};
        }
        for (const std::string& entry : listing(drive.where)) {
            if (!isCompanionOf(entry, dosName))
                continue;
            // Only the user's own files, never through a link.
            const HANDLE companion =
                CreateFileA((drive.where + "\\" + entry).c_str(), GENERIC_READ | READ_CONTROL,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                            nullptr);
            if (companion == INVALID_HANDLE_VALUE)
                continue;
            BY_HANDLE_FILE_INFORMATION seen{};
            if (GetFileInformationByHandle(companion, &seen) &&
                !(seen.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
                ownedByUser(companion))
                copyInto(folder, companion, entry, true);  // fails only for a name copied already
            CloseHandle(companion);
        }
        return dosName;
    }

    // The DOS name under which path (directory, then name), in the drive's
    // folder, can be opened; empty with failure_ set when there is none.
    std::string dosName(const Drive& drive, const std::string& path, const SplitPath& split, bool program = false)
    {
        if (drive.isPrivate())
            return privateDosName(drive, split.name, program);
        std::string found = qmel::dosName(split.directory, split.name);
        if (found.empty())
            failure_ = "no DOS name can reach " + path;
        return found;
    }

    // The copy of the program in a folder of QMel's is what runs: it must be
    // a DOS program too, whatever the name held when it was looked at.
    bool isDosProgram(const Drive& drive, const std::string& dosName)
    {
        const HANDLE file = CreateFileA((mounted(drive) + "\\" + dosName).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        bool dos = false;
        if (file != INVALID_HANDLE_VALUE) {
            LARGE_INTEGER size{};
            std::string head(ProgramHeadSize, '\0');
            DWORD got = 0;
            if (GetFileSizeEx(file, &size) &&
                ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &got, nullptr)) {
                head.resize(got);
                std::string newHeader(4, '\0');
                DWORD newGot = 0;
                const auto offset = newHeaderOffset(head, static_cast<std::uint64_t>(size.QuadPart));
                if (offset && SetFilePointer(file, static_cast<LONG>(*offset), nullptr, FILE_BEGIN) !=
                                  INVALID_SET_FILE_POINTER)
                    ReadFile(file, newHeader.data(), 4, &newGot, nullptr);
                newHeader.resize(newGot);
                dos = programKind(head, static_cast<std::uint64_t>(size.QuadPart), newHeader) == ProgramKind::Dos;
            }
            CloseHandle(file);
        }
        if (!dos)
            failure_ = "the program changed while it was started";
        return dos;
    }

    // DOSBox runs: the waiter returns the folders when it ends.
    void handOver() { handedOver_ = true; }

    std::string& failure() { return failure_; }
    const std::vector<Drive>& drives() const { return drives_; }
    const std::vector<PrivateFolder>& folders() const { return folders_; }

private:
    static bool othersMayWrite(const std::string& where)
    {
        const HANDLE folder = CreateFileA(where.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                          FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                          nullptr);
        if (folder == INVALID_HANDLE_VALUE)
            return true;
        const bool others = qmel::othersMayWrite(folder);
        CloseHandle(folder);
        return others;
    }

    std::vector<Drive> drives_;
    std::vector<PrivateFolder> folders_;
    bool handedOver_ = false;
    std::string failure_;
};

}  // namespace

std::string fullPath(const std::string& path)
{
    std::string full(32768, '\0');
    const DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    full.resize(length < full.size() ? length : 0);
    return full;
}

std::string findDosbox()
{
    // Only absolute PATH entries: an empty or relative one, like the
    // current directory SearchPath also looks in, would be the ROM folder.
    const std::string path = environment("PATH");
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find(';', start), path.size());
        std::string entry = path.substr(start, end - start);
        start = end + 1;
        if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"')
            entry = entry.substr(1, entry.size() - 2);
        if (!isAbsolute(entry))
            continue;
        const std::string candidate = (entry.back() == '\\' ? entry : entry + "\\") + "DOSBox.exe";
        if (isFile(candidate))
            return candidate;
    }
    for (const char* folder : {"ProgramFiles", "ProgramFiles(x86)"}) {
        const std::string found = dosboxBelow(environment(folder));
        if (!found.empty())
            return found;
    }
    return {};
}

std::string dosboxSettingsPath()
{
    const std::string local = localApplicationData();
    return local.empty() ? std::string() : local + "\\QMel\\dosbox.conf";
}

std::string quotedArgument(const std::string& argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos)
        return argument;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, '\\');
    return out + '"';
}

std::string startDosProgram(const ProgramStart& start, const std::string& dosbox)
{
    // C: is the current directory, mounted by "." as DOSBox runs there; the
    // emulator's folder is D: by its path, and any other file's folder the
    // next letter. A folder others may write is mounted by a folder of
    // QMel's own instead.
    StartPlan plan;
    const SplitPath program = split(start.program);
    const Drive* working = plan.driveFor('C', mountPath(fullPath(".")));
    const Drive* programDrive =
        working ? plan.driveFor('D', mountPath(fullPath(program.directory.empty() ? "." : program.directory)))
                : nullptr;
    if (!programDrive)
        return plan.failure();
    const std::string programName = plan.dosName(*programDrive, start.program, program, true);
    if (programName.empty())
        return plan.failure();
    if (programDrive->isPrivate() && !plan.isDosProgram(*programDrive, programName))
        return plan.failure();

    DosProgramRun run;
    run.program = "D:\\" + programName;
    std::vector<std::string> mounted;
    for (std::size_t i = 0; i < start.arguments.size(); ++i) {
        const std::string& argument = start.arguments[i];
        // Options pass as they are, even where a file bears their name.
        if (i != start.fileArgument || !isFile(argument)) {
            run.arguments.push_back({argument, false});
            continue;
        }
        const SplitPath file = split(argument);
        if (file.directory.empty()) {
            const std::string name = plan.dosName(*working, argument, file);
            if (name.empty())
                return plan.failure();
            run.arguments.push_back({name, true});
            continue;
        }
        const std::string where = mountPath(fullPath(file.directory));
        std::size_t drive = 0;
        while (drive < mounted.size() && mounted[drive] != where)
            ++drive;
        if (drive == mounted.size())
            mounted.push_back(where);
        const char letter = static_cast<char>('E' + drive);
        const Drive* fileDrive = plan.driveFor(letter, where);
        const std::string name = fileDrive ? plan.dosName(*fileDrive, argument, file) : std::string();
        if (name.empty())
            return plan.failure();
        run.arguments.push_back({std::string(1, letter) + ":\\" + name, true});
    }
    for (const Drive& drive : plan.drives())
        run.mounts.push_back({drive.letter, drive.letter == 'C' && !drive.isPrivate() ? "." : plan.mounted(drive)});

    run.settingsFile = dosboxSettingsPath();
    if (run.settingsFile.empty())
        return "DOSBox's settings have no place: the user has no local application data folder";
    if (const std::string failure = writeDosboxSettings(run.settingsFile); !failure.empty())
        return failure;
    const DosboxArguments said = dosboxArguments(run);
    if (!said.refusal.empty())
        return said.refusal;
    std::string commandLine = quotedArgument(dosbox);
    for (const std::string& argument : said.arguments)
        commandLine += ' ' + quotedArgument(argument);

    // With folders to return, DOSBox waits until its waiter runs.
    const bool waited = !plan.folders().empty();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(dosbox.c_str(), commandLine.data(), nullptr, nullptr, FALSE, waited ? CREATE_SUSPENDED : 0,
                        nullptr, nullptr, &startup, &process))
        return "DOSBox cannot be started: error " + std::to_string(GetLastError());
    if (waited) {
        const std::string failure = startDosboxWaiter(process.hProcess, plan.folders());
        if (!failure.empty()) {
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, INFINITE);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            return failure;
        }
        plan.handOver();
        ResumeThread(process.hThread);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {};
}

}  // namespace qmel
