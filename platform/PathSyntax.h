#pragma once

// How the OS writes a path, for the plain C++ above the platform layer. One
// implementation per OS is chosen by CMake:
// - POSIX: "/" separates components, there is no drive part, and a volume
//   root is shown as the path it is ("/media/usb").
// - Windows: "\" separates components; the drive part is "C:" or
//   "\\server\share"; a drive root is shown as its letter and a colon in
//   lower case ("c:"); in a multi-byte ANSI code page a lead byte and the byte
//   after it are one character, so a "\" that is a trail byte separates
//   nothing.

#include <cstddef>
#include <string>
#include <string_view>

namespace qmel {

// "/" or "\".
extern const char PathSeparator;

// True when c begins a two-byte character of the system's code page.
bool isLeadByte(char c);

// The length of a path's drive part: 0 on POSIX; 2 for "C:..." and the
// length of "\\server\share" for a network path on Windows; 0 for any other.
std::size_t drivePartLength(std::string_view path);

// True for a path that names a place without help from the current
// directory: "/..." on POSIX, "C:\..." or "\\server\share..." on Windows.
bool isAbsolutePath(std::string_view path);

// How the drive box writes a volume root before its label.
std::string shownVolumeRoot(const std::string& root);

}  // namespace qmel
