#pragma once

// Starting a program detached on POSIX: double fork, a session of its own,
// stdio on /dev/null, nobody's child, never waited for by the launcher. An
// exec that fails is reported back through a close-on-exec pipe, so the call
// returns as soon as the program runs, in milliseconds.

#include "platform/posix/PrivateFolder.h"

#include <string>
#include <vector>

namespace qmel {

// A link made for the program's run, removed by a detached waiter once the
// program has ended, if it still is the link that was made.
struct TemporaryLink {
    int directory = -1;  // open; the caller closes it after the start
    std::string name;
    std::string target;
    // QMel's lock file for the link, in its private directory: open and
    // share-locked by every run that uses the link since before the link was
    // made or taken over. The run that ends and gets it alone removes the
    // link, then the lock file. Only QMel's runs can open it, so no lock
    // another user holds keeps the link. The caller closes its copies after
    // the start. -1 without a private directory: the link goes when this run
    // ends.
    int lock = -1;
    int lockDirectory = -1;
    std::string lockName;
};

// Removes a temporary link, as its waiter does: only with its lock held
// alone, only while the name still is a link to target, and the lock file
// with it. Async-signal-safe.
void removeTemporaryLink(int directory, const char* name, const char* target, int lock, int lockDirectory,
                         const char* lockName);

struct DetachedProgram {
    std::string executable;              // the file executed
    std::vector<std::string> arguments;  // argv, argv[0] first
    std::vector<int> descriptors;        // open in the program as 3, 4, ...; the caller closes its own
    std::vector<TemporaryLink> links;
    // Folders of QMel's own the program ran in, returned by the waiter once
    // it has ended (returnPrivateFolder). The caller closes its descriptors.
    std::vector<PrivateFolder> folders;
    // When >= 0, the file open here is executed instead of executable's name,
    // so that what runs is the file that was checked. A script needs it open
    // while it runs (its interpreter reads it as /dev/fd/3), so it keeps it
    // as 3 and the descriptors follow; any other program gets none of it.
    int program = -1;
    bool programIsScript = false;
};

// 0 when the program runs, else the errno of the step that failed.
int startDetachedProgram(const DetachedProgram& program);

}  // namespace qmel
