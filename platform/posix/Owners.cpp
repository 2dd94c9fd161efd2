/*
 * Trusts files owned by the effective user or by root, and names an owner by its login name,
 * falling back to its number.
 */
#include "platform/posix/Owners.h"

#include <pwd.h>
#include <unistd.h>

namespace qmel {

bool isTrustedOwner(uid_t owner) { return owner == geteuid() || owner == 0; }

std::string ownerName(uid_t owner)
{
    passwd entry;
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(owner, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return "user " + std::to_string(owner);
}

}  // namespace qmel
