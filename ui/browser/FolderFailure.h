#pragma once

// A failure to read a folder names the folder, also where the code alone
// says nothing ("I/O error 107: /mnt/nas/roms"): by the time the box shows,
// the user may have chosen another.

#include <functional>
#include <string>

namespace qmel {

// Runs step; a Failure it throws is thrown again with ": folder" after its
// message, of the same kind where that is a failed change of directory.
void namingFolder(const std::string& folder, const std::function<void()>& step);

}  // namespace qmel
