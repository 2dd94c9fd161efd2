/*
 * Tells ELF, script and MZ programs apart by their leading magic bytes. For MZ files it reads the
 * new header offset at 0x3C and checks the signature found there.
 */
#include "platform/dos/ProgramKind.h"

namespace qmel {

namespace {

bool isMz(std::string_view head)
{
    // Both byte orders of the MZ signature are accepted.
    return head.size() >= 2 && (head.substr(0, 2) == "MZ" || head.substr(0, 2) == "ZM");
}

}  // namespace

std::optional<std::uint32_t> newHeaderOffset(std::string_view head, std::uint64_t fileSize)
{
    if (!isMz(head) || head.size() < 0x40)
        return std::nullopt;
    std::uint32_t offset = 0;
    // Little-endian: bytes 80 00 00 00 at 0x3C give 0x80.
    for (int i = 3; i >= 0; --i)
        offset = offset << 8 | static_cast<unsigned char>(head[0x3C + i]);
    // An offset below 0x40 would point into the MZ header itself; one at or past the file size has
    // nothing to read.
    if (offset < 0x40 || offset >= fileSize)
        return std::nullopt;
    return offset;
}

ProgramKind programKind(std::string_view head, std::uint64_t fileSize, std::string_view newHeader)
{
    if (head.size() >= 4 && head.substr(0, 4) == "\x7F" "ELF")
        return ProgramKind::Elf;
    if (head.size() >= 2 && head.substr(0, 2) == "#!")
        return ProgramKind::Script;
    if (!isMz(head))
        return ProgramKind::NotAProgram;
    if (newHeaderOffset(head, fileSize)) {
        if (newHeader.size() >= 4 && newHeader.substr(0, 4) == std::string_view("PE\0\0", 4))
            return ProgramKind::Windows;
        if (newHeader.size() >= 2 && (newHeader.substr(0, 2) == "NE" || newHeader.substr(0, 2) == "LX"))
            return ProgramKind::Win16OrOs2;
    }
    // An MZ file whose new header is missing or unknown is taken as DOS.
    return ProgramKind::Dos;
}

}  // namespace qmel
