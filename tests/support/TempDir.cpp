/*
 * Joins names below a TempDir and writes each "/" as the platform's separator; operator/ converts
 * only the part after path_, leaving path_ itself untouched.
 */
#include "support/TempDir.h"

#include "platform/PathSyntax.h"

#include <algorithm>

namespace qmel::test {

std::string TempDir::operator/(const std::string& name) const
{
    std::string joined = path_ + PathSeparator + name;
    std::replace(joined.begin() + static_cast<std::ptrdiff_t>(path_.size()), joined.end(), '/', PathSeparator);
    return joined;
}

std::string withPlatformSeparators(std::string path)
{
    std::replace(path.begin(), path.end(), '/', PathSeparator);
    return path;
}

}  // namespace qmel::test
