#pragma once

// Path text as Windows writes it, for the Win32 layer's own needs.

#include <string>
#include <string_view>

namespace qmel {

std::string upperAscii(std::string_view text);

// "D:" or "D:GAMES": a drive letter and a colon, without a root after it.
bool isDriveRelative(std::string_view path);

// The root of the volume an absolute path lies on: "C:\" for C:\GAMES,
// "\\server\share\" for \\server\share\ROMS; "" for a relative path.
std::string volumeRootOfAbsolute(std::string_view path);

// directory + "\" + name, without a second backslash.
std::string joinWin32(std::string_view directory, std::string_view name);

// The directory part of a path ("" for a bare name), and the name.
std::string directoryOf(std::string_view path);
std::string nameOf(std::string_view path);

}  // namespace qmel
