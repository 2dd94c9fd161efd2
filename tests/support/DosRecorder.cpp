/*
 * Helpers for the DOS programs run in DOSBox tests. The program paths are fixed at build time by
 * macros. The file also installs the recorder under a chosen name, parses its CRLF key=value
 * record, and finds and kills processes by their working directory under /proc. HeadlessDosbox
 * sets HOME and both SDL drivers while it exists. When destroyed, it puts back each variable's
 * earlier value, or unsets it if it had none.
 */
#include "support/DosRecorder.h"

#include "support/TempDir.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace qmel::test {

namespace fs = std::filesystem;

std::string dosRecorderProgram() { return QMEL_DOS_RECORDER_PATH; }

std::string dosSpeedProgram() { return QMEL_DOS_SPEED_PATH; }

void installDosRecorder(const std::string& path)
{
    fs::copy_file(dosRecorderProgram(), path, fs::copy_options::overwrite_existing);
}

// Only lines ending in "\r\n" count, so a last line without one is dropped, as is any line without
// "=". A repeated key keeps its last value. For example, "TAIL= a\r\nARG=x" gives only TAIL, with
// the value " a".
std::map<std::string, std::string> readDosRecord(const std::string& path)
{
    std::map<std::string, std::string> fields;
    if (!pathExists(path))
        return fields;
    const std::string bytes = readBytes(path);
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = bytes.substr(start, end - start);
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return fields;
}

// Each all-digit entry in /proc is a process, and the test's own is skipped. A process that has
// ended, or whose cwd link cannot be read, sets gone and is left out. A match must be exact or
// followed by "/", so "/tmp/a" does not match "/tmp/ab".
std::vector<pid_t> processesWorkingIn(const std::string& directory)
{
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = std::stoi(name);
        if (pid == getpid())
            continue;
        std::error_code gone;
        const std::string cwd = fs::read_symlink(entry.path() / "cwd", gone).string();
        if (!gone && (cwd == directory || cwd.rfind(directory + "/", 0) == 0))
            found.push_back(pid);
    }
    return found;
}

bool waitUntilNoneWorkingIn(const std::string& directory, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Polls every 50 ms until the deadline.
    while (std::chrono::steady_clock::now() < deadline) {
        if (processesWorkingIn(directory).empty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Lists the processes once more after the deadline and sends SIGKILL to each, without waiting
    // for them to end.
    for (const pid_t pid : processesWorkingIn(directory))
        kill(pid, SIGKILL);
    return false;
}

HeadlessDosbox::HeadlessDosbox(const std::string& home)
{
    const std::pair<const char*, std::string> settings[] = {
        {"HOME", home}, {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
    for (const auto& [name, value] : settings) {
        // A variable that was already set is saved with its value, and an unset one only by its
        // name, so the destructor can restore either case.
        if (const char* old = std::getenv(name))
            previous_[name] = old;
        else
            unset_.push_back(name);
        setenv(name, value.c_str(), 1);
    }
}

HeadlessDosbox::~HeadlessDosbox()
{
    for (const auto& [name, value] : previous_)
        setenv(name.c_str(), value.c_str(), 1);
    for (const std::string& name : unset_)
        unsetenv(name.c_str());
}

}  // namespace qmel::test
