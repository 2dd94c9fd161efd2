#pragma once

// Whose files QMel trusts: the user's and root's. Another user's file is
// never run, written through or taken for QMel's own.

#include <string>
#include <sys/types.h>

namespace qmel {

bool isTrustedOwner(uid_t owner);

// The owner's login name for the user's messages, else its number.
std::string ownerName(uid_t owner);

}  // namespace qmel
