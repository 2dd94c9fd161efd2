#pragma once

// A DOS program on Windows: 64-bit Windows has no DOS subsystem, so the
// program runs in DOSBox, with the same DOS names and DOSBox lines as on
// POSIX.

#include "platform/Platform.h"

#include <string>

namespace qmel {

// DOSBox.exe in an absolute folder on PATH, else in a "DOSBox-0.74*" folder
// of %ProgramFiles% or %ProgramFiles(x86)%; "" when none is installed. Never
// the current directory: that is the ROM folder being browsed.
std::string findDosbox();

// QMel's own DOSBox settings file (platform/dos/DosboxSettings.h), in the
// user's local application data; "" when the user has none.
std::string dosboxSettingsPath();

// Starts start.program (a DOS program) through dosbox in the current
// directory, which becomes drive C:. A folder others may write is never
// mounted: a folder of QMel's own holds copies of the files the run needs,
// and a waiter returns what the program wrote (Win32PrivateFolder.h,
// DosboxWaiter.h). Returns "" or a short reason.
std::string startDosProgram(const ProgramStart& start, const std::string& dosbox);

// The path in full, as the current directory makes it; "" when it cannot
// be made.
std::string fullPath(const std::string& path);

// One argument as CreateProcess' command-line parsers read it back.
std::string quotedArgument(const std::string& argument);

}  // namespace qmel
