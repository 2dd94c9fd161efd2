#pragma once

// What kind of program a host file is, read from its first bytes.

#include "platform/dos/ProgramKind.h"

#include <string>

namespace qmel {

struct ProgramFile {
    int error = 0;  // errno when the file cannot be opened or read; ENOENT when it is no file
    ProgramKind kind = ProgramKind::NotAProgram;
};

ProgramFile inspectProgramFile(const std::string& path);
// The same for a file already open.
ProgramFile inspectProgramFile(int fd);

}  // namespace qmel
