#pragma once

// Runs part of a test in a forked child, for what must not touch the test
// process: another user, a file-size limit, a changed root.

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qmel::test {

struct ChildResult {
    bool exitedCleanly = false;        // returned from body without an exception
    std::vector<std::string> fields;   // what body returned, or the exception's text
};

// The child returns fields to the parent; it never returns into the test.
ChildResult runInChild(const std::function<std::vector<std::string>()>& body);

// Runs body in a child as another user (the test must be root): user and
// group, with groups as its only supplementary groups. True when the child
// became that user and body returned true.
bool runAsUser(uid_t user, gid_t group, const std::vector<gid_t>& groups, const std::function<bool()>& body);

// The text a child returns when it cannot set up what the test needs.
inline const std::string SkipMarker = "skip";

}  // namespace qmel::test
