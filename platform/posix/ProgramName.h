#pragma once

// Which file is the emulator. A DOS archive may unpack it as DBOY.EXE, so the
// name is matched ignoring letter case, as the settings files are; but in an
// emulator folder others may write, another user's file must never run as
// the user, whatever its name's letter case, and neither through a link.

#include "platform/posix/Owners.h"

#include <string>

namespace qmel {

struct ProgramName {
    std::string path;     // the file to run; path unchanged when nothing matches
    std::string refusal;  // why it may not run, naming it and its owner; empty when it may
};

// path itself when it exists; else the smallest variant of its name in other
// letter case when all variants share one owner. Refused when the variants'
// owners differ, or when the one chosen, or where its link leads, belongs
// to another user than the user or root.
ProgramName findProgramName(const std::string& path);

}  // namespace qmel
