#pragma once

// Starting a program detached on POSIX: double fork, a session of its own,
// stdio on /dev/null, nobody's child, never waited for by the launcher. An
// exec that fails is reported back through a close-on-exec pipe, so the call
// returns as soon as the program runs, in milliseconds.

#include <string>
#include <vector>

namespace qmel {

// A link made for the program's run, removed by a detached waiter once the
// program has ended, if it still is the link that was made.
struct TemporaryLink {
    int directory = -1;  // open; the caller closes it after the start
    std::string name;
    std::string target;
    // The target, open and share-locked by every run that uses the link
    // since before the link was made or taken over; the last run to end
    // removes it. The caller closes its copy after the start. -1 on a file
    // system without locks: the link goes when this run ends.
    int lock = -1;
};

struct DetachedProgram {
    std::string executable;              // the file executed
    std::vector<std::string> arguments;  // argv, argv[0] first
    std::vector<int> descriptors;        // open in the program as 3, 4, ...; the caller closes its own
    std::vector<TemporaryLink> links;
};

// 0 when the program runs, else the errno of the step that failed.
int startDetachedProgram(const DetachedProgram& program);

}  // namespace qmel
