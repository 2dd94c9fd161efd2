#pragma once

// The waiter of a DOSBox run on Windows: this very program started again,
// hidden, which waits for DOSBox to end and then returns the run's private
// folders (Win32PrivateFolder.h). Its own process, so nothing is lost when
// QMel ends first, and no window ever waits.

#include "platform/win32/Win32PrivateFolder.h"

#include <windows.h>

#include <string>
#include <vector>

namespace qmel {

// Starts the waiter for the DOSBox process open as process; "" or why not.
// waiter: the program run as the waiter, this very program when "".
std::string startDosboxWaiter(HANDLE process, const std::vector<PrivateFolder>& folders,
                              const std::string& waiter = {});

// When this program was started as a waiter: waits, returns the folders and
// gives the exit code (0). Else -1, and the program goes on as itself. Called
// first thing by the program's entry point.
int runAsDosboxWaiter();

}  // namespace qmel
