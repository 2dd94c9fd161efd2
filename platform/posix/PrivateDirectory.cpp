#include "platform/posix/PrivateDirectory.h"

#include "platform/posix/PrivateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qmel {

namespace {

PrivateDirectory failed(const std::string& path, const std::string& why) { return {-1, path, why}; }

std::string homeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    const passwd* entry = getpwuid(geteuid());
    return entry && entry->pw_dir && entry->pw_dir[0] == '/' ? entry->pw_dir : "";
}

// The user's state folder: $XDG_STATE_HOME when it is absolute, as the XDG
// base directory rules say, else ~/.local/state.
std::string stateHome()
{
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        return state;
    const std::string home = homeDirectory();
    return home.empty() ? "" : home + "/.local/state";
}

// Makes the folders of path that are missing, each open to the user alone,
// as mkdir -p would.
void makeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
    mkdir(path.c_str(), 0700);
}

}  // namespace

PrivateDirectory openPrivateDirectory()
{
    const std::string state = stateHome();
    if (state.empty())
        return failed("~/.local/state/qmel", "there is no home folder for QMel's own folder");
    const std::string path = state + "/qmel";
    makeFolders(state);
    // The state folder must be one no one else may add to or rename in: the
    // user's or root's, closed to others' writes.
    const int parent = open(state.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (parent < 0 || fstat(parent, &st) != 0) {
        const int error = errno;
        if (parent >= 0)
            close(parent);
        return failed(path, "cannot open " + state + ": " + std::strerror(error));
    }
    if (othersMayWrite(st)) {
        close(parent);
        return failed(path, state + " is open to other users");
    }
    if (mkdirat(parent, "qmel", 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        close(parent);
        return failed(path, "cannot make " + path + ": " + std::strerror(error));
    }
    // Not through a link put in its place.
    const int fd = openat(parent, "qmel", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = fd < 0 ? errno : fstat(fd, &st) != 0 ? errno : 0;
    close(parent);
    if (error != 0) {
        if (fd >= 0)
            close(fd);
        return failed(path, "cannot open " + path + ": " + std::strerror(error));
    }
    if (st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        close(fd);
        return failed(path, path + " is not the user's own private folder");
    }
    return {fd, path, {}};
}

}  // namespace qmel
