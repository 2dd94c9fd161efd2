/*
 * Decides what kind of program a host file is. It opens the file without following the open with a
 * terminal takeover or a block on a FIFO, and checks that it is a regular file. It then reads
 * ProgramHeadSize bytes from the start and, if newHeaderOffset finds one, 4 bytes at that offset,
 * and lets programKind judge them.
 */
#include "platform/posix/ProgramFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qmel {

namespace {

// Reads up to size bytes at offset; fewer only at the end of the file.
std::string readAt(int fd, std::uint64_t offset, std::size_t size, int& error)
{
    std::string bytes(size, '\0');
    std::size_t done = 0;
    while (done < size) {
        // Reads at explicit offsets and stops early only at end of file; an error keeps the bytes
        // already read and sets error.
        const ssize_t got = pread(fd, bytes.data() + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace

ProgramFile inspectProgramFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        ProgramFile result;
        result.error = errno;
        return result;
    }
    const ProgramFile result = inspectProgramFile(fd);
    close(fd);
    return result;
}

ProgramFile inspectProgramFile(int fd)
{
    ProgramFile result;
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Because st is zero-initialised, a failed fstat reports ENOENT rather than EISDIR.
        result.error = S_ISDIR(st.st_mode) ? EISDIR : ENOENT;
        return result;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const std::string head = readAt(fd, 0, ProgramHeadSize, result.error);
    std::string newHeader;
    if (const auto offset = newHeaderOffset(head, size))
        newHeader = readAt(fd, *offset, 4, result.error);
    // The kind is judged only when both reads succeeded; a short file is no error.
    if (result.error == 0)
        result.kind = programKind(head, size, newHeader);
    return result;
}

}  // namespace qmel
