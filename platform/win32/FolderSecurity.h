#pragma once

// Who may change a folder's entries on Windows, from its security
// descriptor: the rule that decides whether DOSBox may mount the folder
// itself or only a private copy of what the run needs.

#include <string>
#include <windows.h>

namespace qmel {

// True when someone but the user, SYSTEM, Administrators or TrustedInstaller
// may add, remove or rename entries of a folder with this owner and DACL, or
// give themselves that right: a NULL DACL, another owner, or an allow entry
// (not inherit-only) for another SID with such a right. user: the user's SID.
bool othersMayWrite(PSID owner, PACL dacl, PSID user);

// The same for the folder open as directory (with READ_CONTROL); a
// descriptor that cannot be read (FAT, a share) counts as others'.
bool othersMayWrite(HANDLE directory);

// True when the file open as file (with READ_CONTROL) is owned by the user.
bool ownedByUser(HANDLE file);

// The owner of the file open as file (with READ_CONTROL), by name (the
// domain, a backslash and the account, else its SID), when it is not the
// user, SYSTEM, Administrators or TrustedInstaller; "" when it is one of
// them. A descriptor that cannot be read counts as another's. Under Wine the
// owner is the Unix owner as Wine tells it: the user who runs Wine, else
// Anonymous Logon, so root's files count as others' there too.
std::string untrustedOwner(HANDLE file);

// The SID of the user this process runs as, or nullptr; kept for the
// process' lifetime.
PSID currentUser();

}  // namespace qmel
