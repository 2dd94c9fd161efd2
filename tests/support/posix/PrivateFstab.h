#pragma once

// For a child in a mount namespace of its own: /etc/fstab as a machine whose
// fstab holds text, such as a line asking the desktop to show a mount
// (x-gvfs-show). The machine's own file is untouched.

#include "support/TempDir.h"

#include <string>
#include <sys/mount.h>

namespace qmel::test {

inline bool usePrivateFstab(TempDir& dir, const std::string& text)
{
    dir.write("private-fstab", text);
    return mount((dir / "private-fstab").c_str(), "/etc/fstab", nullptr, MS_BIND, nullptr) == 0;
}

}  // namespace qmel::test
