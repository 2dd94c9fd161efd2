#include "platform/win32/Win32DosboxStart.h"

#include "platform/dos/DosNames.h"
#include "platform/dos/DosboxCommand.h"

#include <windows.h>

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

// The DOS name under which a DOS program in DOSBox opens the file, or "".
// No link is made: a link would have to be removed when DOSBox ends, and no
// waiter may keep the launcher alive for that. The volume's own 8.3 name
// reaches the file through DOSBox's host calls unless DOSBox gives that name
// to another entry; DOSBox's alias is the last resort. One listing of the
// folder, one short-name query.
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
    const std::string shortName = length > 0 && length < shortPath.size()
                                      ? split(shortPath.substr(0, length)).name
                                      : name;
    return windowsDosName(names, index, shortName);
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

std::string fullPath(const std::string& path)
{
    std::string full(32768, '\0');
    const DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    full.resize(length < full.size() ? length : 0);
    return full;
}

}  // namespace

std::string findDosbox()
{
    std::string onPath(MAX_PATH, '\0');
    const DWORD length = SearchPathA(nullptr, "DOSBox.exe", nullptr, static_cast<DWORD>(onPath.size()), onPath.data(),
                                     nullptr);
    if (length > 0 && length < onPath.size()) {
        onPath.resize(length);
        return onPath;
    }
    for (const char* folder : {"ProgramFiles", "ProgramFiles(x86)"}) {
        const std::string found = dosboxBelow(environment(folder));
        if (!found.empty())
            return found;
    }
    return {};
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
    const SplitPath program = split(start.program);
    const std::string programName = dosName(program.directory, program.name);
    if (programName.empty())
        return "no DOS name can reach " + start.program;

    // C: is the current directory, mounted by "." as DOSBox runs there; the
    // emulator's folder is D: by its path, and any other file's folder the
    // next letter.
    DosProgramRun run;
    run.mounts.push_back({'C', "."});
    run.mounts.push_back({'D', mountPath(fullPath(program.directory.empty() ? "." : program.directory))});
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
        const std::string name = dosName(file.directory, file.name);
        if (name.empty())
            return "no DOS name can reach " + argument;
        if (file.directory.empty()) {
            run.arguments.push_back({name, true});
            continue;
        }
        const std::string where = mountPath(fullPath(file.directory));
        std::size_t drive = 0;
        while (drive < mounted.size() && mounted[drive] != where)
            ++drive;
        if (drive == mounted.size()) {
            mounted.push_back(where);
            run.mounts.push_back({static_cast<char>('E' + drive), where});
        }
        run.arguments.push_back({std::string(1, static_cast<char>('E' + drive)) + ":\\" + name, true});
    }

    const DosboxArguments said = dosboxArguments(run);
    if (!said.refusal.empty())
        return said.refusal;
    std::string commandLine = quotedArgument(dosbox);
    for (const std::string& argument : said.arguments)
        commandLine += ' ' + quotedArgument(argument);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(dosbox.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return "DOSBox cannot be started: error " + std::to_string(GetLastError());
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {};
}

}  // namespace qmel
