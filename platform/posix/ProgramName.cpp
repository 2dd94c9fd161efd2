#include "platform/posix/ProgramName.h"

#include "platform/dos/DosNames.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qmel {

namespace {

struct Variant {
    std::string name;
    uid_t owner;    // of the entry
    bool trusted;   // the entry, and where a link leads, are the user's or root's
};

bool isTrustedOwner(uid_t owner) { return owner == geteuid() || owner == 0; }

std::string listed(const std::vector<Variant>& variants)
{
    std::string text;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        if (i > 0)
            text += i + 1 == variants.size() ? " and " : ", ";
        text += variants[i].name;
    }
    return text;
}

}  // namespace

ProgramName findProgramName(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) == 0)
        return {path, {}};
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = path.substr(prefix.size());
    if (name.empty())
        return {path, {}};

    const std::string upperName = dosUpperCase(name);
    std::vector<Variant> variants;
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
    if (!dir) {
        if (fd >= 0)
            close(fd);
        return {path, {}};
    }
    while (const dirent* entry = readdir(dir)) {
        struct stat entryStat;
        if (dosUpperCase(entry->d_name) != upperName ||
            fstatat(fd, entry->d_name, &entryStat, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        bool trusted = isTrustedOwner(entryStat.st_uid);
        struct stat target;
        if (S_ISLNK(entryStat.st_mode))
            trusted = trusted && fstatat(fd, entry->d_name, &target, 0) == 0 && isTrustedOwner(target.st_uid);
        variants.push_back({entry->d_name, entryStat.st_uid, trusted});
    }
    closedir(dir);
    if (variants.empty())
        return {path, {}};
    std::sort(variants.begin(), variants.end(), [](const Variant& a, const Variant& b) { return a.name < b.name; });

    const bool oneOwner = std::all_of(variants.begin(), variants.end(),
                                      [&](const Variant& v) { return v.owner == variants.front().owner; });
    const std::string where = " in " + directory;
    if (!oneOwner)
        return {path, name + " is not run: " + listed(variants) + where + " belong to different users"};
    if (!std::all_of(variants.begin(), variants.end(), [](const Variant& v) { return v.trusted; }))
        return {path, name + " is not run: " + listed(variants) + where +
                          (variants.size() == 1 ? " belongs" : " belong") + " to another user"};
    return {prefix + variants.front().name, {}};
}

}  // namespace qmel
