#pragma once

// Paths as the browser handles them, in the platform's syntax (PathSyntax.h):
// a drive part ("" on POSIX; "C:" or "\\server\share" on Windows), then
// components separated by PathSeparator. A directory is absolute as the
// platform reports the current directory. Examples below are POSIX's, with
// Windows' in brackets.

#include "platform/Platform.h"

#include <string>
#include <string_view>
#include <vector>

namespace qmel {

// The root of the volume that holds an absolute path; empty for a relative one.
std::string drivePart(Platform& platform, const std::string& path);

// The drive part and one separator: "/" ("C:\", "\\server\share\").
std::string rootOf(std::string_view directory);

// True for a root of a network share ("\\server\share\"), which the
// directory list shows above its directory rather than as it.
bool isNetworkRoot(std::string_view directory);

// What follows the last separator (or the drive part), or the whole path.
std::string lastComponent(std::string_view path);

// The path without its last component: "/roms/a.gb" gives "/roms", "/a.gb"
// gives "/", "a.gb" gives "" (the current directory) ("C:\a.gb" gives "C:\",
// "C:a.gb" gives "C:").
std::string withoutLastComponent(std::string_view path);

// directory + separator + name, no second separator when directory already
// ends in one.
std::string joinPath(std::string_view directory, std::string_view name);

// The number of separators in a directory: "/" and "/games" have level 1
// ("C:\" and "C:\GAMES" too).
int directoryLevel(std::string_view directory);

// The components after the drive part: "/games/gb" gives games, gb
// ("C:\GAMES\GB" gives GAMES, GB; "\\server\share\ROMS" gives ROMS).
std::vector<std::string> pathComponents(std::string_view directory);

// The directory that the ancestor row at index shows: the root for index 0,
// else the drive part and what follows it up to, not including, its
// (index + 1)-th separator.
std::string ancestorPath(std::string_view directory, std::size_t index);

// Letter case counts only on a case-sensitive volume.
bool sameDirectory(std::string_view a, std::string_view b, bool caseSensitive);

bool holdsWildcard(std::string_view name);

}  // namespace qmel
