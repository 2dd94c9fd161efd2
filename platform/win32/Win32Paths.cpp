/*
 * Plain string helpers for Windows path text, taking both '\' and '/' as separators and changing
 * no case but drive letters. volumeRootOfAbsolute gives the map key form for a volume, while
 * joinWin32, directoryOf and nameOf split and rebuild paths without asking the file system.
 */
#include "platform/win32/Win32Paths.h"

namespace qmel {

namespace {

bool isSlash(char c)
{
    return c == '\\' || c == '/';
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string upperAscii(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

bool isDriveRelative(std::string_view path)
{
    // "D:" and "D:GAMES" are true; "D:\" and "D:/X" are false.
    return path.size() >= 2 && isLetter(path[0]) && path[1] == ':' && (path.size() == 2 || !isSlash(path[2]));
}

std::string volumeRootOfAbsolute(std::string_view path)
{
    // Drive letters in upper case, so that c:\games and C:\ lie on one volume.
    if (path.size() >= 3 && isLetter(path[0]) && path[1] == ':' && isSlash(path[2]))
        return upperAscii(path.substr(0, 2)) + "\\";
    if (path.size() >= 2 && isSlash(path[0]) && isSlash(path[1])) {
        // "\\srv" with no separator after the server has no root and gives "". "\\srv\share\roms"
        // gives "\\srv\share\".
        const std::size_t serverEnd = path.find_first_of("\\/", 2);
        if (serverEnd == std::string_view::npos)
            return {};
        const std::size_t shareEnd = path.find_first_of("\\/", serverEnd + 1);
        return std::string(path.substr(0, shareEnd == std::string_view::npos ? path.size() : shareEnd)) + "\\";
    }
    return {};
}

std::string joinWin32(std::string_view directory, std::string_view name)
{
    std::string joined(directory);
    // No backslash after a colon, so "D:" and "GAMES" stay the drive-relative "D:GAMES".
    if (!joined.empty() && !isSlash(joined.back()) && joined.back() != ':')
        joined += '\\';
    joined += name;
    return joined;
}

std::string directoryOf(std::string_view path)
{
    // The colon counts as a cut, so "C:GAME.GB" splits into "C:" and "GAME.GB"; the directory
    // keeps its trailing separator.
    const std::size_t cut = path.find_last_of("\\/:");
    if (cut == std::string_view::npos)
        return {};
    return std::string(path.substr(0, cut + 1));
}

std::string nameOf(std::string_view path)
{
    const std::size_t cut = path.find_last_of("\\/:");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace qmel
