#pragma once

// Where programs are looked up by name, for QMel and for every program it
// starts: absolute directories only. An empty or relative PATH entry means
// the current directory, which is the ROM folder being browsed.

#include <string>
#include <vector>

namespace qmel {

// PATH's absolute entries in order, or the system's default path when PATH
// is unset.
std::vector<std::string> searchDirectories();

// The PATH a started program gets: searchDirectories() joined, or the
// system's default path when that leaves nothing (an empty PATH, too, means
// the current directory to a shell).
std::string startedProgramPath();

}  // namespace qmel
