/*
 * Settles which directory entry a program path should run. It lists the path's directory and
 * collects every entry whose dosUpperCase name matches, noting each entry's owner. It also notes
 * why the entry, or where its link leads, fails isTrustedOwner. An exact match wins; otherwise the
 * alphabetically first variant is used, but only if every variant has one owner.
 */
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
    uid_t owner;                // of the entry
    std::string untrustedWhy;   // why the entry or where it leads is not the user's or root's; empty when it is
};

std::string listed(const std::vector<Variant>& variants)
{
    // Three variants give "a (x), b (y) and c (z)", each followed by ownerName of its owner.
    std::string text;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        if (i > 0)
            text += i + 1 == variants.size() ? " and " : ", ";
        text += variants[i].name + " (" + ownerName(variants[i].owner) + ")";
    }
    return text;
}

}  // namespace

ProgramName findProgramName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // "dboy.exe" gives "." with no prefix, "/dboy.exe" gives "/" with prefix "/", and
    // "emu/dboy.exe" gives "emu" with prefix "emu/".
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = path.substr(prefix.size());
    // A path that ends in a slash names no file and is returned as it is.
    if (name.empty())
        return {path, {}};

    const std::string upperName = dosUpperCase(name);
    std::vector<Variant> variants;
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // closedir closes fd as well; fd is kept for the fstatat calls.
    DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
    if (!dir) {
        if (fd >= 0)
            close(fd);
        return {path, {}};
    }
    while (const dirent* entry = readdir(dir)) {
        struct stat entryStat;
        // AT_SYMLINK_NOFOLLOW gives the owner of a link itself, not of its target.
        if (dosUpperCase(entry->d_name) != upperName ||
            fstatat(fd, entry->d_name, &entryStat, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        Variant variant{entry->d_name, entryStat.st_uid, {}};
        struct stat target;
        if (!isTrustedOwner(entryStat.st_uid))
            variant.untrustedWhy = " belongs to " + ownerName(entryStat.st_uid);
        else if (S_ISLNK(entryStat.st_mode) && fstatat(fd, entry->d_name, &target, 0) == 0 &&
                 !isTrustedOwner(target.st_uid))
            variant.untrustedWhy = " leads to a file of " + ownerName(target.st_uid);
        variants.push_back(std::move(variant));
    }
    closedir(dir);
    if (variants.empty())
        return {path, {}};
    // Byte order puts capitals first, so "DBOY.EXE" sorts before "dboy.exe".
    std::sort(variants.begin(), variants.end(), [](const Variant& a, const Variant& b) { return a.name < b.name; });

    const auto exact = std::find_if(variants.begin(), variants.end(), [&](const Variant& v) { return v.name == name; });
    const std::string where = " in " + directory;
    const bool oneOwner = std::all_of(variants.begin(), variants.end(),
                                      [&](const Variant& v) { return v.owner == variants.front().owner; });
    // When there is an exact match, differing owners do not refuse it.
    if (exact == variants.end() && !oneOwner)
        return {path, name + " is not run: " + listed(variants) + where + " belong to different users"};
    const Variant& chosen = exact != variants.end() ? *exact : variants.front();
    if (!chosen.untrustedWhy.empty())
        return {path, name + " is not run: " + chosen.name + where + chosen.untrustedWhy};
    // The directory part is kept in its given form, e.g. "emu/" + "DBOY.EXE".
    return {prefix + chosen.name, {}};
}

}  // namespace qmel
