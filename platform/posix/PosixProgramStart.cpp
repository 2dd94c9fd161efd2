// Program starts on POSIX: detached, without a shell, bytes exact. The
// program's first bytes choose how: native programs and scripts directly,
// Windows programs through Wine, DOS programs through DOSBox.

#include "platform/posix/PosixPlatform.h"

#include "platform/posix/DetachedProgram.h"
#include "platform/posix/DosboxStart.h"
#include "platform/posix/PrivateFolder.h"
#include "platform/posix/ProgramFile.h"
#include "platform/posix/ProgramName.h"
#include "platform/posix/SearchPath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qmel {

namespace {

std::string findOnPath(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return program;
    for (const std::string& directory : searchDirectories()) {
        const std::string candidate = directory + "/" + program;
        struct stat st;
        if (access(candidate.c_str(), X_OK) == 0 && stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return candidate;
    }
    return {};
}

std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string execute(const std::string& executable, const std::vector<std::string>& argv)
{
    if (const int error = startDetachedProgram({executable, argv, {}, {}, {}}))
        return baseName(executable) + " cannot be started: " + std::strerror(error);
    return {};
}

// Runs the file open as program, the one checked, whatever its name holds
// by now. A script itself in a folder only the user and root may write (not
// a link, which may lead elsewhere) runs by its name, so that it finds
// itself as $0; elsewhere its interpreter reads it as /dev/fd/3.
std::string executeOpened(int program, const std::string& path, bool script, const std::vector<std::string>& argv)
{
    struct stat entry;
    struct stat folder;
    if (script && lstat(path.c_str(), &entry) == 0 && S_ISREG(entry.st_mode) &&
        stat(directoryOf(path).c_str(), &folder) == 0 && !othersMayWrite(folder))
        return execute(path, argv);
    DetachedProgram detached{path, argv, {}, {}, {}};
    detached.program = program;
    detached.programIsScript = script;
    if (const int error = startDetachedProgram(detached))
        return baseName(path) + " cannot be started: " + std::strerror(error);
    return {};
}

// A descriptor closed when it goes out of scope.
struct OpenProgram {
    int fd;
    ~OpenProgram()
    {
        if (fd >= 0)
            close(fd);
    }
};

std::vector<std::string> withProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

}  // namespace

std::string PosixPlatform::startDetached(const ProgramStart& start)
{
    const std::string& program = start.program;
    if (start.searchPath) {
        const std::string executable = findOnPath(program);
        if (executable.empty())
            return program + " is not installed";
        return execute(executable, withProgram(program, start.arguments));
    }

    const ProgramName chosen = findProgramName(start.program);
    if (!chosen.refusal.empty())
        return chosen.refusal;
    const std::string& found = chosen.path;
    const std::string name = baseName(program);
    // Opened once: the owner checked and the first bytes read are the file's
    // that runs, whatever was put under its name since it was looked at.
    const OpenProgram opened{open(found.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    ProgramFile file;
    file.error = opened.fd < 0 ? errno : 0;
    struct stat st;
    if (opened.fd >= 0 && fstat(opened.fd, &st) == 0 && !isTrustedOwner(st.st_uid))
        return name + " is not run: " + found + " belongs to " + ownerName(st.st_uid);
    if (opened.fd >= 0)
        file = inspectProgramFile(opened.fd);
    if (file.error == ENOENT || file.error == ENOTDIR)
        return name + " not found in " + directoryOf(program);
    if (file.error != 0)
        return name + " cannot be read: " + std::strerror(file.error);
    switch (file.kind) {
    case ProgramKind::Elf:
    case ProgramKind::Script:
        return executeOpened(opened.fd, found, file.kind == ProgramKind::Script, withProgram(found, start.arguments));
    case ProgramKind::Windows: {
        const std::string wine = findOnPath("wine");
        if (wine.empty())
            return "Wine is not installed: sudo apt install wine";
        std::vector<std::string> argv = withProgram(found, start.arguments);
        argv.insert(argv.begin(), "wine");
        return execute(wine, argv);
    }
    case ProgramKind::Win16OrOs2:
        return name + " is a 16-bit Windows or OS/2 program and cannot run here";
    case ProgramKind::Dos: {
        const std::string dosbox = findOnPath("dosbox");
        if (dosbox.empty())
            return "DOSBox is not installed: sudo apt install dosbox";
        return startDosProgram(found, start.arguments, start.fileArgument, dosbox);
    }
    case ProgramKind::NotAProgram:
        break;
    }
    return name + " is not a program";
}

std::string PosixPlatform::openAddress(const std::string& address)
{
    return startDetached({"xdg-open", {address}, address, true});
}

}  // namespace qmel
