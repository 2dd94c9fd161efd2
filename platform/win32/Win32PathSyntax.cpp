/*
 * Gives the shared path-syntax layer its Windows answers: the separator, the code-page lead-byte
 * test, how long a drive or UNC prefix is, whether a path is absolute, and how a volume root is
 * shown. UNC names are walked with findSeparator, so the second byte of a two-byte character is
 * never read as the end of a server or share name.
 */
#include "platform/PathSyntax.h"

#include <windows.h>

namespace qmel {

namespace {

bool isDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The next "\" at or after from, stepping over two-byte characters.
std::size_t findSeparator(std::string_view path, std::size_t from)
{
    for (std::size_t i = from; i < path.size(); ++i) {
        if (path[i] == '\\')
            return i;
        // The byte after a lead byte is skipped, since it may equal '\'.
        if (isLeadByte(path[i]))
            ++i;
    }
    return std::string_view::npos;
}

}  // namespace

const char PathSeparator = '\\';

bool isLeadByte(char c)
{
    return IsDBCSLeadByte(static_cast<BYTE>(c));
}

std::size_t drivePartLength(std::string_view path)
{
    if (path.size() >= 2 && isDriveLetter(path[0]) && path[1] == ':')
        return 2;
    // "\\srv\share\roms" finds the server end at 5 and the share end at 11, giving 11; "\\srv"
    // alone gives its whole length, 5.
    if (path.starts_with("\\\\")) {
        const std::size_t server = findSeparator(path, 2);
        if (server == std::string_view::npos)
            return path.size();
        const std::size_t share = findSeparator(path, server + 1);
        return share == std::string_view::npos ? path.size() : share;
    }
    return 0;
}

bool isAbsolutePath(std::string_view path)
{
    // "C:\x" is absolute but "C:x" is not; any "\\" start counts, even with no share.
    return path.starts_with("\\\\") || (drivePartLength(path) == 2 && path.size() >= 3 && path[2] == '\\');
}

std::string shownVolumeRoot(const std::string& root)
{
    // "C:\" is shown "c:"; the drive box writes letters in lower case.
    if (root.size() == 3 && isDriveLetter(root[0]) && root[1] == ':' && root[2] == '\\')
        return {static_cast<char>(root[0] | 0x20), ':'};
    return root;
}

}  // namespace qmel
