/*
 * Launches a hidden helper process, by default this same program, that waits for DOSBox to exit
 * and then returns the run's private folders. startDosboxWaiter makes inheritable duplicates of
 * DOSBox's process handle and of each folder's held handle. It writes their values and the encoded
 * folders into one environment variable, starts the helper so that it inherits only those
 * duplicates, and then closes its own copies. In the helper, runAsDosboxWaiter reads and clears
 * that variable, waits on the inherited process handle, and then returns and closes each folder.
 * The handle values remain valid in the child because an inherited handle keeps its value.
 */
#include "platform/win32/DosboxWaiter.h"

#include <cstdint>
#include <sstream>

namespace qmel {

namespace {

// Names the waiter's work; QMel takes no command-line options.
constexpr char WaiterVariable[] = "QMEL_DOSBOX_WAITER";

// This program's environment with the waiter's work added: a block of
// NAME=value strings, each ended by a NUL, then one more NUL.
std::string environmentWith(const std::string& assignment)
{
    // Rebuilds the block without any existing QMEL_DOSBOX_WAITER entry, so the new assignment is
    // the only one the waiter sees.
    std::string block;
    char* strings = GetEnvironmentStringsA();
    const std::string prefix = std::string(WaiterVariable) + "=";
    // Each entry is skipped by its length plus its NUL, and the walk stops at the empty string
    // that ends the block.
    for (const char* entry = strings; entry && *entry; entry += std::char_traits<char>::length(entry) + 1) {
        const std::string text = entry;
        if (text.compare(0, prefix.size(), prefix) != 0)
            block += text + '\0';
    }
    if (strings)
        FreeEnvironmentStringsA(strings);
    block += assignment + '\0';
    // The extra NUL after the last entry's own NUL closes the block, as CreateProcessA expects.
    block += '\0';
    return block;
}

}  // namespace

std::string startDosboxWaiter(HANDLE process, const std::vector<PrivateFolder>& folders, const std::string& waiter)
{
    std::string self = waiter;
    if (self.empty()) {
        // A result equal to or above the buffer size means the path was cut short, so it is
        // treated as a failure.
        self.resize(32768);
        const DWORD length = GetModuleFileNameA(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (length == 0 || length >= self.size())
            return "QMel cannot find itself: error " + std::to_string(GetLastError());
        self.resize(length);
    }
    // DOSBox's handle, then the folders held, each as the waiter gets it.
    std::vector<HANDLE> inherited;
    std::vector<PrivateFolder> passed = folders;
    const auto closeInherited = [&] {
        for (const HANDLE handle : inherited)
            CloseHandle(handle);
    };
    // The loop runs one step past the last folder. With two folders, inherited ends as [process,
    // folder 1, folder 2].
    for (std::size_t i = 0; i <= passed.size(); ++i) {
        const HANDLE source = i == 0 ? process : passed[i - 1].held;
        HANDLE copy = nullptr;
        // The handle is duplicated within this process as inheritable, so the caller's original
        // handles stay non-inheritable and remain the caller's to close. A null handle fails with
        // ERROR_INVALID_HANDLE.
        if (!source || !DuplicateHandle(GetCurrentProcess(), source, GetCurrentProcess(), &copy, 0, TRUE,
                                        DUPLICATE_SAME_ACCESS)) {
            const DWORD error = source ? GetLastError() : ERROR_INVALID_HANDLE;
            closeInherited();
            return "DOSBox cannot be waited for: error " + std::to_string(error);
        }
        inherited.push_back(copy);
        // The encoded folders carry the duplicate's value, which is the value the waiter will
        // hold.
        if (i > 0)
            passed[i - 1].held = copy;
    }
    // Produces the text "<decimal process handle> <encoded folders>", which runAsDosboxWaiter
    // splits at the first space.
    const std::string work =
        std::to_string(reinterpret_cast<std::uintptr_t>(inherited[0])) + ' ' + encodePrivateFolders(passed);
    // This limit keeps the value within the 32768-character buffer that runAsDosboxWaiter reads it
    // into.
    if (work.size() > 32000) {
        closeInherited();
        return "too many files to copy for DOSBox";
    }
    std::string environment = environmentWith(std::string(WaiterVariable) + "=" + work);
    std::string commandLine = "\"" + self + "\"";
    // Not in a folder of the run's: a process' folder cannot be removed.
    const std::string base = folders.empty() ? std::string() : folders.front().path.substr(
                                                                     0, folders.front().path.find_last_of('\\'));
    // The waiter inherits DOSBox's handle and nothing else of QMel's.
    SIZE_T size = 0;
    // This first call only reports the size needed for one attribute.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> list(size);
    STARTUPINFOEXA startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
    if (!InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size)) {
        closeInherited();
        return "DOSBox's waiter cannot be started: error " + std::to_string(GetLastError());
    }
    PROCESS_INFORMATION running{};
    // The handle list limits inheritance to the duplicates in inherited, even though
    // bInheritHandles is TRUE.
    const bool started =
        UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                  inherited.size() * sizeof(HANDLE), nullptr, nullptr) &&
        CreateProcessA(self.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, environment.data(),
                       base.empty() ? nullptr : base.c_str(), &startup.StartupInfo, &running);
    // The error is captured before the cleanup calls below can overwrite it.
    const DWORD error = started ? 0 : GetLastError();
    DeleteProcThreadAttributeList(startup.lpAttributeList);
    // Whether or not the child started, the child owns its own inherited copies, so these can be
    // closed either way.
    closeInherited();
    if (!started)
        return "DOSBox's waiter cannot be started: error " + std::to_string(error);
    // The waiter is never waited on, so both of its handles are closed at once.
    CloseHandle(running.hThread);
    CloseHandle(running.hProcess);
    return {};
}

int runAsDosboxWaiter()
{
    std::string work(32768, '\0');
    const DWORD length = GetEnvironmentVariableA(WaiterVariable, work.data(), static_cast<DWORD>(work.size()));
    // A length of zero means the variable is absent, so this is not a waiter and the program
    // continues as itself.
    if (length == 0 || length >= work.size())
        return -1;
    work.resize(length);
    // The variable is removed once read, so no process started from here inherits it.
    SetEnvironmentVariableA(WaiterVariable, nullptr);
    const std::size_t space = work.find(' ');
    std::uintptr_t handle = 0;
    // A value that does not parse leaves handle at 0, which is rejected below.
    std::istringstream(work.substr(0, space)) >> handle;
    std::vector<PrivateFolder> folders;
    if (space == std::string::npos || handle == 0 || !decodePrivateFolders(work.substr(space + 1), folders))
        return 2;
    const HANDLE process = reinterpret_cast<HANDLE>(handle);
    // Never while DOSBox may still run: then the copies stay where they are.
    const bool ended = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0;
    CloseHandle(process);
    if (!ended)
        return 3;
    // Each folder is returned first, and only then is its held handle closed.
    for (const PrivateFolder& folder : folders) {
        returnPrivateFolder(folder);
        if (folder.held)
            CloseHandle(folder.held);
    }
    return 0;
}

}  // namespace qmel
