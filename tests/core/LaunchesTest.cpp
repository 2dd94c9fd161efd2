// The emulator's command line as text, in the platform's separator: each
// case is written with "/" and put through withPlatformSeparators().

#include "FakeWindow.h"

#include "core/Launches.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace qmel {
namespace {

using test::withPlatformSeparators;
using Strings = std::vector<std::string>;

// Each case fixes the directory and the file name and checks that emulatorCommandLine only appends
// the executable name, two fixed options and the quoted file, with no trimming and no escaping.
TEST(EmulatorCommandLine, FivePiecesJoinedUnchanged)
{
    struct Case {
        std::string emulatorDir;
        std::string file;
        std::string commandLine;
    };
    // A trailing separator is doubled, an empty directory leaves a leading separator, a CR LF
    // stays inside the path, and quotes in the file name sit unchanged inside the outer quotes.
    const Case cases[] = {
        {"/c/DBOY", "TETRIS.GB", "/c/DBOY/dboy.exe -verbose 0 \"TETRIS.GB\""},
        {"/c/DBOY", "*.zip;*.gb;*.gbc", "/c/DBOY/dboy.exe -verbose 0 \"*.zip;*.gb;*.gbc\""},
        {"/c/DBOY", "", "/c/DBOY/dboy.exe -verbose 0 \"\""},
        {"", "TETRIS.GB", "/dboy.exe -verbose 0 \"TETRIS.GB\""},
        {"/", "TETRIS.GB", "//dboy.exe -verbose 0 \"TETRIS.GB\""},
        {"/c/DBOY/", "TETRIS.GB", "/c/DBOY//dboy.exe -verbose 0 \"TETRIS.GB\""},
        {"/c/DBOY\r\n", "TETRIS.GB", "/c/DBOY\r\n/dboy.exe -verbose 0 \"TETRIS.GB\""},
        {"/c/PROGRAM FILES/DBOY", "MY GAME.GB", "/c/PROGRAM FILES/DBOY/dboy.exe -verbose 0 \"MY GAME.GB\""},
        {"/c/DBOY", "say \"hi\".gb", "/c/DBOY/dboy.exe -verbose 0 \"say \"hi\".gb\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        // Only the directory and the expected text get the platform's separators; the file name is
        // passed exactly as written.
        EXPECT_EQ(emulatorCommandLine(withPlatformSeparators(c.emulatorDir), c.file),
                  withPlatformSeparators(c.commandLine));
    }
    // 7 for the directory, 9 for the separator and executable name, 9 for " -verbose", 2 for " 0",
    // 1 space and 11 for the quoted name add up to 39; a separator is one character on either
    // platform.
    EXPECT_EQ(emulatorCommandLine(withPlatformSeparators("/c/DBOY"), "TETRIS.GB").size(), 39u);
}

TEST(EmulatorStart, ProgramPathExactAndFileAsOneArgument)
{
    const ProgramStart start = emulatorStart(withPlatformSeparators("/c/PROGRAM FILES/DBOY\r\n"), "a \"b\" c");
    EXPECT_EQ(start.program, withPlatformSeparators("/c/PROGRAM FILES/DBOY\r\n/dboy.exe"));
    EXPECT_EQ(start.commandLine,
              withPlatformSeparators("/c/PROGRAM FILES/DBOY\r\n/dboy.exe -verbose 0 \"a \"b\" c\""));
    // Unlike commandLine, arguments hold the file as one element with its spaces and inner quotes
    // intact, at index 2.
    EXPECT_EQ(start.arguments, (Strings{"-verbose", "0", "a \"b\" c"}));
    EXPECT_FALSE(start.searchPath);
    // Only the file argument may become a DOS name; the options never do.
    EXPECT_EQ(start.fileArgument, std::optional<std::size_t>(2));
}

}  // namespace
}  // namespace qmel
