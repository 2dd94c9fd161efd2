#pragma once

// Mounts made by a test in a mount namespace of its own (in a forked child,
// see ChildProcess.h), so that none of them reaches the machine.

#include <string>

namespace qmel::test {

// Enters a new mount namespace with "/" made private. Returns "" when done,
// or why it cannot be done here, for the test's skip message.
std::string enterPrivateMountNamespace();

// Mounts as mount(2) does; returns "" when done, or why not.
std::string mountHere(const char* source, const std::string& target, const char* type, unsigned long flags,
                      const char* data);

}  // namespace qmel::test
