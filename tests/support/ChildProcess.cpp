/*
 * Runs test code in forked children, so that a change of user, limit or root never reaches the
 * test process. runInChild sends the strings the body returns back through a pipe: encode gives
 * each one a length prefix and decode splits them apart again in the parent. If the body throws,
 * the exception's text becomes the only field and the child exits with status 1. runAsUser
 * switches the child to the given user and groups before running its body, and reports only
 * through the exit status. The parent reads the pipe to end of file before waiting, so a large
 * message cannot leave the child blocked on a full pipe.
 */
#include "support/ChildProcess.h"

#include <exception>
#include <grp.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace qmel::test {

namespace {

// Loops because write may take fewer bytes than asked. On an error or a zero return it stops
// without reporting, so the parent receives a shorter message.
void writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            return;
        done += static_cast<std::size_t>(written);
    }
}

// Fields are sent with their lengths, so they may hold any byte.
std::string encode(const std::vector<std::string>& fields)
{
    std::string bytes;
    for (const auto& field : fields)
        bytes += std::to_string(field.size()) + ":" + field;
    return bytes;
}

// Reads "length:bytes" pairs back in order: "3:abc0:" gives {"abc", ""}. A missing colon throws,
// and so does a length prefix that is not a number. A length running past the end takes only what
// is left, since substr clamps.
std::vector<std::string> decode(const std::string& bytes)
{
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t colon = bytes.find(':', at);
        if (colon == std::string::npos)
            throw std::runtime_error("truncated message from child");
        const std::size_t length = std::stoul(bytes.substr(at, colon - at));
        fields.push_back(bytes.substr(colon + 1, length));
        at = colon + 1 + length;
    }
    return fields;
}

}  // namespace

ChildResult runInChild(const std::function<std::vector<std::string>()>& body)
{
    int channel[2];
    if (pipe(channel) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    // In the child, the read end is closed first. _exit skips atexit handlers and static
    // destructors, so the child never returns into the test.
    if (child == 0) {
        close(channel[0]);
        int status = 0;
        std::vector<std::string> fields;
        try {
            fields = body();
        } catch (const std::exception& error) {
            fields = {error.what()};
            status = 1;
        } catch (...) {
            fields = {"unknown exception"};
            status = 1;
        }
        writeAll(channel[1], encode(fields));
        _exit(status);
    }
    // Closing the write end here lets read see end of file once the child exits; while it stays
    // open, the loop would block forever.
    close(channel[1]);
    std::string bytes;
    char buffer[4096];
    ssize_t got;
    while ((got = read(channel[0], buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Only a normal exit with status 0 counts as clean. A child killed by a signal counts as
    // failed, and its fields are whatever it sent before it died.
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, decode(bytes)};
}

bool runAsUser(uid_t user, gid_t group, const std::vector<gid_t>& groups, const std::function<bool()>& body)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // Order matters: the groups must be set while still root, because after setresuid the
        // process can no longer change them.
        const bool became = setgroups(groups.size(), groups.data()) == 0 && setresgid(group, group, group) == 0 &&
                            setresuid(user, user, user) == 0;
        // The body runs only when all three calls succeeded; a failed switch and a false body both
        // give exit status 1.
        _exit(became && body() ? 0 : 1);
    }
    int status = 0;
    // A failed fork or a failed waitpid also gives false.
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace qmel::test
