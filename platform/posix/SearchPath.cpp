/*
 * Builds the list of directories used to look programs up, keeping only absolute PATH entries. The
 * system default from confstr is used when PATH is unset or leaves nothing.
 */
#include "platform/posix/SearchPath.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace qmel {

namespace {

std::string systemDefaultPath()
{
    // With no buffer, confstr returns the size including the terminating NUL, or 0 when there is
    // no value; the resize drops that NUL.
    std::string path(confstr(_CS_PATH, nullptr, 0), '\0');
    confstr(_CS_PATH, path.data(), path.size());
    path.resize(path.empty() ? 0 : path.size() - 1);
    return path;
}

std::vector<std::string> absoluteEntries(const std::string& path)
{
    std::vector<std::string> directories;
    std::size_t start = 0;
    for (;;) {
        // "/bin::.:/usr/bin" yields "/bin" and "/usr/bin"; the empty and relative entries are
        // dropped.
        const std::size_t end = std::min(path.find(':', start), path.size());
        std::string directory = path.substr(start, end - start);
        if (directory.starts_with('/'))
            directories.push_back(std::move(directory));
        if (end == path.size())
            return directories;
        start = end + 1;
    }
}

}  // namespace

std::vector<std::string> searchDirectories()
{
    const char* path = std::getenv("PATH");
    return absoluteEntries(path ? std::string(path) : systemDefaultPath());
}

std::string startedProgramPath()
{
    std::vector<std::string> directories = searchDirectories();
    // A PATH that is set but holds no absolute entry falls back to the default.
    if (directories.empty())
        directories = absoluteEntries(systemDefaultPath());
    std::string joined;
    for (const std::string& directory : directories)
        joined += (joined.empty() ? "" : ":") + directory;
    // A fixed path is the last resort when confstr gives nothing.
    return joined.empty() ? "/usr/bin:/bin" : joined;
}

}  // namespace qmel
