/*
 * Judges from a security descriptor whether anyone besides the user, SYSTEM, Administrators or
 * TrustedInstaller can change a folder's entries, and names a file's owner when it is not one of
 * these. Every failure to read a descriptor or an entry counts as untrusted, with one exception:
 * ownedByUser returns false on failure. currentUser's SID is read once and shared by every check.
 */
#include "platform/win32/FolderSecurity.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace qmel {

namespace {

// What adds, removes or renames an entry, or hands out those rights.
constexpr ACCESS_MASK EntryChanging = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                                      WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL | MAXIMUM_ALLOWED;

// TrustedInstaller, which owns system folders.
constexpr const char* TrustedInstallerSid = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

bool isWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type)
{
    return IsWellKnownSid(sid, type) != FALSE;
}

// A null or invalid SID is never trusted. The SID is trusted if it matches the user, LocalSystem,
// Administrators, or TrustedInstaller.
bool isTrusted(PSID sid, PSID user)
{
    if (!sid || !IsValidSid(sid))
        return false;
    if (user && EqualSid(sid, user))
        return true;
    if (isWellKnown(sid, WinLocalSystemSid) || isWellKnown(sid, WinBuiltinAdministratorsSid))
        return true;
    PSID trustedInstaller = nullptr;
    bool same = false;
    // The TrustedInstaller SID is parsed on each call. If parsing fails, the SID counts as
    // untrusted.
    if (ConvertStringSidToSidA(TrustedInstallerSid, &trustedInstaller)) {
        same = EqualSid(sid, trustedInstaller);
        LocalFree(trustedInstaller);
    }
    return same;
}

}  // namespace

PSID currentUser()
{
    // The token's SID is copied into a static vector once. If reading the token fails, the vector
    // stays empty, every later call returns nullptr, and no retry happens.
    static const std::vector<BYTE> user = [] {
        std::vector<BYTE> sid;
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            return sid;
        DWORD size = 0;
        // This first call only reports the buffer size that TokenUser needs.
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<BYTE> buffer(size);
        if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
            const PSID found = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
            sid.assign(static_cast<BYTE*>(found), static_cast<BYTE*>(found) + GetLengthSid(found));
        }
        CloseHandle(token);
        return sid;
    }();
    return user.empty() ? nullptr : const_cast<BYTE*>(user.data());
}

bool othersMayWrite(PSID owner, PACL dacl, PSID user)
{
    // A NULL DACL grants everyone every right. An untrusted owner can rewrite the DACL. Both cases
    // count as others.
    if (!dacl || !isTrusted(owner, user))
        return true;
    ACL_SIZE_INFORMATION size{};
    if (!GetAclInformation(dacl, &size, sizeof size, AclSizeInformation))
        return true;
    for (DWORD i = 0; i < size.AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(dacl, i, &entry))
            return true;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // An inherit-only entry applies only to children, not to this folder itself.
        if (header->AceFlags & INHERIT_ONLY_ACE)
            continue;
        // Denials only take rights away; an allow entry of a kind not read
        // here counts as others'.
        if (header->AceType == ACCESS_DENIED_ACE_TYPE || header->AceType == ACCESS_DENIED_CALLBACK_ACE_TYPE ||
            header->AceType == SYSTEM_AUDIT_ACE_TYPE || header->AceType == SYSTEM_MANDATORY_LABEL_ACE_TYPE)
            continue;
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE)
            return true;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        // A right counts as entry-changing even through GENERIC_ALL or MAXIMUM_ALLOWED. For
        // example, Users with FILE_ADD_FILE returns true, while Users with only FILE_READ_DATA
        // passes.
        if ((allowed->Mask & EntryChanging) && !isTrusted(sid, user))
            return true;
    }
    return false;
}

bool othersMayWrite(HANDLE directory)
{
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // owner and dacl point into descriptor, so they are used before the single LocalFree of
    // descriptor.
    if (GetSecurityInfo(directory, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                        nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return true;
    const bool others = othersMayWrite(owner, dacl, currentUser());
    LocalFree(descriptor);
    return others;
}

bool ownedByUser(HANDLE file)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    const PSID user = currentUser();
    // Only the user counts here; a file owned by SYSTEM or Administrators gives false.
    const bool own = owner && user && EqualSid(owner, user);
    LocalFree(descriptor);
    return own;
}

std::string untrustedOwner(HANDLE file)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return "an unknown owner";
    std::string name;
    // A trusted owner leaves name as "".
    if (!isTrusted(owner, currentUser())) {
        char account[256] = {};
        char domain[256] = {};
        DWORD accountSize = sizeof account;
        DWORD domainSize = sizeof domain;
        SID_NAME_USE use;
        char* text = nullptr;
        // The name is tried as domain\account first, then as the SID in string form, and finally
        // falls back to "an unknown owner".
        if (owner && LookupAccountSidA(nullptr, owner, account, &accountSize, domain, &domainSize, &use))
            name = domain[0] ? std::string(domain) + "\\" + account : std::string(account);
        else if (owner && ConvertSidToStringSidA(owner, &text))
            name = text;
        else
            name = "an unknown owner";
        // text is non-null only when ConvertSidToStringSidA allocated it.
        if (text)
            LocalFree(text);
    }
    LocalFree(descriptor);
    return name;
}

}  // namespace qmel
