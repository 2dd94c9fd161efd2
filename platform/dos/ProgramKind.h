#pragma once

// What kind of program a file holds, told from its first bytes alone, so that
// each OS layer can choose how to run it. Plain C++, no OS calls.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qmel {

enum class ProgramKind {
    Elf,         // "\x7FELF"
    Script,      // "#!"
    Windows,     // MZ with a PE new header
    Win16OrOs2,  // MZ with an NE or LX new header: nothing here runs it
    Dos,         // any other MZ/ZM, DOS extenders included
    NotAProgram, // anything else
};

// Bytes the detector wants from the start of the file.
inline constexpr std::size_t ProgramHeadSize = 64;

// Where an MZ file's new header lies, when it may have one: the 32-bit offset
// at 0x3C, at least 64 and inside the file. Nothing for other files.
std::optional<std::uint32_t> newHeaderOffset(std::string_view head, std::uint64_t fileSize);

// head: the file's first bytes (up to ProgramHeadSize); newHeader: the bytes
// read at newHeaderOffset() (at least 4 when the file has them), or empty.
ProgramKind programKind(std::string_view head, std::uint64_t fileSize, std::string_view newHeader);

}  // namespace qmel
