/*
 * Tests how a program's kind is told from its first bytes: ELF, script, Windows PE, NE or LX, DOS,
 * or not a program. kindOf repeats the two steps a caller takes. newHeaderOffset reads the
 * new-header offset from an MZ head and checks it against the file size. programKind then judges
 * the head together with up to four bytes read at that offset.
 */
#include "platform/dos/ProgramKind.h"

#include <gtest/gtest.h>

#include <string>

namespace qmel {
namespace {

// An MZ header of 64 bytes whose new-header offset is `offset`, followed by
// `tail` so that the file is 64 + tail bytes long.
std::string mz(std::uint32_t offset, const std::string& magic = "MZ")
{
    // The offset is stored little-endian at 0x3C. For example, 0x80 gives the bytes 80 00 00 00 at
    // 0x3C..0x3F.
    std::string head(64, '\0');
    head.replace(0, 2, magic);
    for (int i = 0; i < 4; ++i)
        head[0x3C + i] = static_cast<char>(offset >> (8 * i) & 0xFF);
    return head;
}

ProgramKind kindOf(const std::string& file)
{
    // A file shorter than ProgramHeadSize gives a shorter head.
    const std::string head = file.substr(0, ProgramHeadSize);
    std::string newHeader;
    if (const auto offset = newHeaderOffset(head, file.size()))
        newHeader = file.substr(*offset, 4);
    return programKind(head, file.size(), newHeader);
}

TEST(ProgramKind, ToldFromTheFirstBytes)
{
    const std::string pe("PE\0\0", 4);
    struct Case {
        const char* what;
        std::string file;
        ProgramKind kind;
    };
    // ZM counts as MZ, and an LE header still means DOS. An offset below 64, or one past the end,
    // is ignored. At offset 0x44 the 69-byte file leaves one byte, too few for PE. Lower-case "mz"
    // and headerless COM bytes are not programs.
    const Case cases[] = {
        {"ELF", std::string("\x7F" "ELF\x02\x01\x01", 7) + std::string(57, '\0'), ProgramKind::Elf},
        {"script", "#!/bin/sh\nexit 0\n", ProgramKind::Script},
        {"PE", mz(0x80) + std::string(0x40, '\0') + pe + std::string(16, '\0'), ProgramKind::Windows},
        {"PE, ZM", mz(0x80, "ZM") + std::string(0x40, '\0') + pe, ProgramKind::Windows},
        {"NE", mz(0x40) + "NE" + std::string(30, '\0'), ProgramKind::Win16OrOs2},
        {"LX", mz(0x40) + "LX" + std::string(30, '\0'), ProgramKind::Win16OrOs2},
        {"LE extender", mz(0x40) + "LE" + std::string(30, '\0'), ProgramKind::Dos},
        {"plain DOS, offset 0", mz(0) + std::string(100, '\x90'), ProgramKind::Dos},
        {"offset below 64 pointing at PE", mz(0x10).replace(0x10, 4, pe) + std::string(8, '\0'), ProgramKind::Dos},
        {"offset past the end", mz(0x1000) + pe, ProgramKind::Dos},
        {"offset at the last byte", mz(0x44) + "PE\0\0" + "P", ProgramKind::Dos},
        {"PE cut short", mz(0x40) + "PE", ProgramKind::Dos},
        {"short MZ", "MZ\x90\x90", ProgramKind::Dos},
        {"ZM DOS", mz(0, "ZM"), ProgramKind::Dos},
        {"text", "hello, world", ProgramKind::NotAProgram},
        {"empty", "", ProgramKind::NotAProgram},
        {"one byte", "M", ProgramKind::NotAProgram},
        {"lower-case mz", "mz" + std::string(62, '\0'), ProgramKind::NotAProgram},
        {"COM file", "\xB4\x4C\xCD\x21", ProgramKind::NotAProgram},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kindOf(c.file), c.kind);
    }
}

TEST(ProgramKind, NewHeaderOffsetOnlyForMzInsideTheFile)
{
    // The offset must lie inside the file (size 0x41 yes, 0x40 no) and at or above 64. All 32 bits
    // are read unsigned, and a 63-byte head or a non-MZ file gives none.
    EXPECT_EQ(newHeaderOffset(mz(0x40), 0x41), 0x40u);
    EXPECT_EQ(newHeaderOffset(mz(0x40), 0x40), std::nullopt);
    EXPECT_EQ(newHeaderOffset(mz(0x3F), 0x100), std::nullopt);
    EXPECT_EQ(newHeaderOffset(mz(0x12345678), 0x12345679), 0x12345678u);
    EXPECT_EQ(newHeaderOffset(mz(0xFFFFFFFF), 0xFFFFFFFFFULL), 0xFFFFFFFFu);
    EXPECT_EQ(newHeaderOffset(mz(0x40).substr(0, 63), 0x100), std::nullopt);
    EXPECT_EQ(newHeaderOffset(std::string("\x7F" "ELF") + std::string(60, '\x40'), 0x100), std::nullopt);
}

}  // namespace
}  // namespace qmel
