/*
 * Moves the calling process into a mount namespace of its own and mounts there, turning each
 * failure into a skip message. why adds a likely cause to the errno text. It first checks for a
 * missing CAP_SYS_ADMIN, read from /proc/self/status. It then checks whether the root is a mount
 * point, read from /proc/self/mountinfo.
 */
#include "support/MountNamespace.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>

namespace qmel::test {

namespace {

// Bit number of CAP_SYS_ADMIN in the Linux capability masks.
constexpr int capSysAdmin = 21;

bool holdsCapSysAdmin()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("CapEff:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> capSysAdmin) & 1;
    }
    return false;
}

// Only mounts inside the process's root are listed, with paths from that
// root: in a chroot whose directory is no mount point, none is at "/".
bool rootIsMountPoint()
{
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        // The fifth field of each mountinfo line is the mount point.
        if (fields >> id >> parent >> device >> root >> point && point == "/")
            return true;
    }
    return false;
}

std::string why(const std::string& step, int error)
{
    std::string text = "cannot " + step + " here (" + std::strerror(error) + ")";
    if (!holdsCapSysAdmin())
        return text + ": needs CAP_SYS_ADMIN, which this process lacks";
    if (!rootIsMountPoint())
        return text + ": the root directory is no mount point (a chroot; bind-mount its directory onto itself)";
    return text;
}

}  // namespace

std::string enterPrivateMountNamespace()
{
    if (unshare(CLONE_NEWNS) != 0)
        return why("make a mount namespace", errno);
    // If "/" is not made recursively private, mounts made here could propagate back into the
    // machine's namespace through shared peer groups.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return why("make the mounts private", errno);
    return {};
}

std::string mountHere(const char* source, const std::string& target, const char* type, unsigned long flags,
                      const char* data)
{
    if (mount(source, target.c_str(), type, flags, data) != 0)
        return why(std::string("mount ") + (type ? type : "a bind mount") + " on " + target, errno);
    return {};
}

}  // namespace qmel::test
