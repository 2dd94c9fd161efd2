/*
 * Splits and joins path texts at separator positions found by one scan that steps over each lead
 * byte's follower; most functions start that scan past the drive part, whose length
 * drivePartLength gives.
 */
#include "ui/browser/PathRules.h"

#include "platform/PathSyntax.h"
#include "ui/browser/NameOrder.h"

#include <algorithm>

namespace qmel {

namespace {

// The positions of the separators from index from on; the byte after a lead
// byte is part of its character, never a separator.
std::vector<std::size_t> separators(std::string_view path, std::size_t from = 0)
{
    std::vector<std::size_t> found;
    for (std::size_t i = from; i < path.size(); ++i) {
        if (path[i] == PathSeparator)
            found.push_back(i);
        else if (isLeadByte(path[i]))
            ++i;
    }
    return found;
}

}  // namespace

std::string drivePart(Platform& platform, const std::string& path)
{
    // A relative path has no drive part, so this returns an empty string rather than the current
    // directory's volume.
    if (!isAbsolutePath(path))
        return {};
    return platform.volumeRootOf(path);
}

std::string rootOf(std::string_view directory)
{
    return std::string(directory.substr(0, drivePartLength(directory))) + PathSeparator;
}

bool isNetworkRoot(std::string_view directory)
{
    const std::size_t drive = drivePartLength(directory);
    // True only with two leading separators and at most one separator after the drive part, so any
    // directory below the share's root is not a root.
    return drive >= 2 && directory[0] == PathSeparator && directory[1] == PathSeparator &&
           directory.size() <= drive + 1;
}

std::string lastComponent(std::string_view path)
{
    const std::size_t drive = drivePartLength(path);
    const auto found = separators(path, drive);
    return std::string(path.substr(found.empty() ? drive : found.back() + 1));
}

std::string withoutLastComponent(std::string_view path)
{
    const std::size_t drive = drivePartLength(path);
    const auto found = separators(path, drive);
    if (found.empty())
        return std::string(path.substr(0, drive));
    const std::size_t last = found.back();
    // The root keeps its separator.
    return std::string(path.substr(0, last == drive ? last + 1 : last));
}

std::string joinPath(std::string_view directory, std::string_view name)
{
    std::string joined(directory);
    const auto found = separators(joined);
    // A separator is added only when the text does not already end in one, so a root is not
    // doubled; the trail byte of a double-byte character never counts as that separator.
    if (found.empty() || found.back() != joined.size() - 1)
        joined += PathSeparator;
    joined += name;
    return joined;
}

int directoryLevel(std::string_view directory)
{
    // Counts from the start of the text, so separators inside the drive part count as well.
    return static_cast<int>(separators(directory).size());
}

std::vector<std::string> pathComponents(std::string_view directory)
{
    std::vector<std::string> components;
    std::size_t start = drivePartLength(directory);
    const auto found = separators(directory, start);
    // Runs one step past the last separator to take the tail; empty pieces from doubled or
    // trailing separators are skipped.
    for (std::size_t i = 0; i <= found.size(); ++i) {
        const std::size_t end = i < found.size() ? found[i] : directory.size();
        if (end > start)
            components.emplace_back(directory.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

std::string ancestorPath(std::string_view directory, std::size_t index)
{
    if (index == 0)
        return rootOf(directory);
    const auto found = separators(directory, drivePartLength(directory));
    // Index 1 cuts at the second separator past the drive part, giving the root and its first
    // component; past the last separator the whole directory is returned.
    if (index + 1 <= found.size())
        return std::string(directory.substr(0, found[index]));
    return std::string(directory);
}

bool sameDirectory(std::string_view a, std::string_view b, bool caseSensitive)
{
    return caseSensitive ? a == b : equalIgnoringCase(a, b);
}

bool holdsWildcard(std::string_view name)
{
    return name.find_first_of("*?") != std::string_view::npos;
}

}  // namespace qmel
