#pragma once

// Which file is the emulator. A DOS archive may unpack it as DBOY.EXE, so the
// name is matched ignoring letter case, as the settings files are; but in an
// emulator folder others may write, another user's variant must never run
// as the user.

#include <string>

namespace qmel {

struct ProgramName {
    std::string path;     // the file to run; path unchanged when nothing matches
    std::string refusal;  // why no variant may run, for the user; empty when one may
};

// path itself when it exists; else the smallest variant of its name in other
// letter case when all variants share one owner, the user or root. Refused
// when the variants' owners differ, or when they belong to another user.
ProgramName findProgramName(const std::string& path);

}  // namespace qmel
