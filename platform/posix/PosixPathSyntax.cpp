#include "platform/PathSyntax.h"

namespace qmel {

const char PathSeparator = '/';

bool isLeadByte(char)
{
    // Names are bytes; UTF-8 never uses the byte of "/" inside a character.
    return false;
}

std::size_t drivePartLength(std::string_view)
{
    return 0;
}

bool isAbsolutePath(std::string_view path)
{
    return path.starts_with('/');
}

std::string shownVolumeRoot(const std::string& root)
{
    // Mount points are paths: never changed.
    return root;
}

}  // namespace qmel
