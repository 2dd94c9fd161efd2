#include "platform/posix/PrivateDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qmel {

namespace {

// A directory of the user's that no one else may write or look into.
bool isPrivate(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

PrivateDirectory openBelow(const std::string& base, const std::string& name)
{
    const std::string path = base + "/" + name;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return {-1, path, "cannot make " + path + ": " + std::strerror(errno)};
    // Not through a link another user put in its place.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        const int error = errno;
        if (fd >= 0)
            close(fd);
        return {-1, path, "cannot open " + path + ": " + std::strerror(error)};
    }
    if (!isPrivate(st)) {
        close(fd);
        return {-1, path, path + " is not the user's own private folder"};
    }
    return {fd, path, {}};
}

}  // namespace

PrivateDirectory openPrivateDirectory()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (runtime && runtime[0] == '/' && stat(runtime, &st) == 0 && isPrivate(st))
        return openBelow(runtime, "qmel");
    return openBelow("/tmp", "qmel-" + std::to_string(geteuid()));
}

}  // namespace qmel
