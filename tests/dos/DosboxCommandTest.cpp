/*
 * Tests dosboxArguments, which turns a DOS program run into DOSBox command-line arguments or a
 * refusal. A run holds drive mounts, the program path, its arguments and a settings file. Each
 * result either has arguments and an empty refusal, or a refusal and no arguments, and the helper
 * lines reads back the "-c" lines in order. The cases cover quoting and % doubling, mountable
 * paths, the cap on lines, the DOS command-tail length, and refusals for a missing settings file
 * or a program path DOS cannot be given.
 */
#include "platform/dos/DosboxCommand.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qmel {
namespace {

using Strings = std::vector<std::string>;

// The "-c" lines of a result, in order.
Strings lines(const DosboxArguments& result)
{
    Strings found;
    // i + 1 < size ensures a trailing "-c" without a value is never read. The ++i skips the value,
    // so a value spelt "-c" is not taken as a flag.
    for (std::size_t i = 0; i + 1 < result.arguments.size(); ++i) {
        if (result.arguments[i] == "-c")
            found.push_back(result.arguments[++i]);
    }
    return found;
}

const std::string settingsFile = "/proc/self/fd/5";

DosProgramRun dboyOn(const std::string& file)
{
    // C: is mounted on the current directory and D: on a descriptor path. Only the file argument
    // is marked true, and the table below shows such an argument is quoted even when it is plain.
    return {{{'C', "."}, {'D', "/proc/self/fd/3"}}, "D:\\DBOY.EXE", {{"-verbose"}, {"0"}, {file, true}}, settingsFile};
}

TEST(DosboxArguments, StartsTheProgramInTheWorkingDriveAndExits)
{
    const DosboxArguments result = dosboxArguments(dboyOn("TETRIS~1.GB"));
    ASSERT_EQ(result.refusal, "");
    // The expected order is: settings, -noautoexec, echo off, the mounts in the order given, a
    // switch to C:, the program line and exit.
    EXPECT_EQ(result.arguments,
              (Strings{"-userconf", "-conf", settingsFile, "-noautoexec", "-c", "@echo off", "-c", "mount c .", "-c",
                       "mount d /proc/self/fd/3", "-c", "c:", "-c", "D:\\DBOY.EXE -verbose 0 \"TETRIS~1.GB\"", "-c",
                       "exit"}));
}

TEST(DosboxArguments, ArgumentsQuotedEscapedOrRefused)
{
    struct Case {
        DosArgument argument;
        std::string said;     // as it appears on the program's line; empty when refused
    };
    // Letters, digits and "-" go bare, and everything else is quoted. Each % is doubled for the
    // batch line, and redirection and pipe characters stay inside the quotes. A byte above 127
    // passes quoted, while a double quote or a control character is refused.
    const Case cases[] = {
        {{"TETRIS.GB", true}, "\"TETRIS.GB\""},
        {{"100%.GB", true}, "\"100%%.GB\""},
        {{"%PATH%", false}, "\"%%PATH%%\""},
        {{"-verbose", false}, "-verbose"},
        {{"0", false}, "0"},
        {{"*.zip;*.gb;*.gbc", false}, "\"*.zip;*.gb;*.gbc\""},
        {{"x >C:\\PWN.TXT", false}, "\"x >C:\\PWN.TXT\""},
        {{"a|b<c", false}, "\"a|b<c\""},
        {{"", false}, "\"\""},
        {{"", true}, "\"\""},
        {{"caf\xE9", false}, "\"caf\xE9\""},
        {{"x\" >C:\\PWN.TXT \"y", false}, ""},
        {{"say \"hi\".gb", true}, ""},
        {{"line\nbreak", false}, ""},
        {{"tab\there", false}, ""},
        {{"cr\r", false}, ""},
        {{"del\x7F", false}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.text);
        // One mount gives five lines: echo off, the mount, c:, the program and exit, so index 3 is
        // the program.
        const DosboxArguments result = dosboxArguments({{{'C', "."}}, "C:\\DBOY.EXE", {c.argument}, settingsFile});
        if (c.said.empty()) {
            EXPECT_NE(result.refusal, "");
            EXPECT_EQ(result.arguments, Strings{});
        } else {
            ASSERT_EQ(result.refusal, "");
            const Strings found = lines(result);
            ASSERT_EQ(found.size(), 5u);
            EXPECT_EQ(found[3], "C:\\DBOY.EXE " + c.said);
        }
    }
}

TEST(DosboxArguments, MountsOnlyWhatDosboxCanTake)
{
    struct Case {
        std::string hostDirectory;
        std::string line;  // empty when refused
    };
    // A path with a blank is quoted. 238 bytes pass and 239 are refused, as are a quote, a %, a
    // newline and the empty path.
    const Case cases[] = {
        {".", "mount c ."},
        {"/proc/self/fd/3", "mount c /proc/self/fd/3"},
        {"C:\\Program Files\\DBOY", "mount c \"C:\\Program Files\\DBOY\""},
        {std::string(238, 'a'), "mount c " + std::string(238, 'a')},
        {std::string(239, 'a'), ""},
        {"/roms/\"x\"", ""},
        {"/roms/100%", ""},
        {"/roms/line\nbreak", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostDirectory);
        const DosboxArguments result = dosboxArguments({{{'C', c.hostDirectory}}, "C:\\DBOY.EXE", {}, settingsFile});
        if (c.line.empty()) {
            EXPECT_NE(result.refusal, "");
            EXPECT_EQ(result.arguments, Strings{});
        } else {
            ASSERT_EQ(result.refusal, "") << result.refusal;
            // Index 0 is "@echo off" and index 1 is the mount.
            EXPECT_EQ(lines(result).at(1), c.line);
        }
    }
}

// Each drive adds one mount line to four fixed lines. The first pass has mounts C, D and E, which
// gives 7 lines. A run is accepted while mounts + 4 stay within DosboxMaxLines and is refused
// outright past that.
TEST(DosboxArguments, NeverMoreThanElevenLines)
{
    DosProgramRun run = dboyOn("E:\\TETRIS.GB");
    for (char drive = 'E'; drive <= 'Z'; ++drive) {
        SCOPED_TRACE(drive);
        run.mounts.push_back({drive, "/proc/self/fd/" + std::to_string(drive - 'A')});
        const DosboxArguments result = dosboxArguments(run);
        const Strings found = lines(result);
        EXPECT_LE(found.size(), DosboxMaxLines);
        if (run.mounts.size() + 4 <= DosboxMaxLines) {
            EXPECT_EQ(result.refusal, "");
            EXPECT_EQ(found.back(), "exit");
            EXPECT_EQ(found.size(), run.mounts.size() + 4);
        } else {
            EXPECT_NE(result.refusal, "");
            EXPECT_TRUE(found.empty());
        }
    }
}

TEST(DosboxArguments, CommandTailFitsDos)
{
    // " -verbose 0 " is 12 characters, the quotes 2: 112 are left for the name.
    const DosboxArguments fits = dosboxArguments(dboyOn(std::string(112, 'A')));
    EXPECT_EQ(fits.refusal, "");
    // The tail is 12 + 2 + 112 = 126 characters when it fits, and one more character is refused.
    const DosboxArguments tooLong = dosboxArguments(dboyOn(std::string(113, 'A')));
    EXPECT_NE(tooLong.refusal, "");
    // Doubling a % for the batch line does not count: DOS gets one.
    EXPECT_EQ(dosboxArguments(dboyOn(std::string(112, '%'))).refusal, "");
}

// Without a settings file of QMel's own, DOSBox would read a dosbox.conf
// from the ROM directory.
TEST(DosboxArguments, RefusesARunWithoutASettingsFile)
{
    DosProgramRun run = dboyOn("TETRIS.GB");
    // The only change from a run that works.
    run.settingsFile.clear();
    const DosboxArguments result = dosboxArguments(run);
    EXPECT_NE(result.refusal, "");
    EXPECT_EQ(result.arguments, Strings{});
}

TEST(DosboxArguments, RefusesAProgramPathThatCannotBeSaid)
{
    // Refused: an empty path, a blank, a double quote, a % and a leading redirection character.
    for (const char* program : {"", "D:\\DBOY EXE", "D:\\\"DBOY.EXE", "D:\\DBOY%.EXE", ">D:\\DBOY.EXE"})
        EXPECT_NE(dosboxArguments({{{'C', "."}}, program, {}, settingsFile}).refusal, "") << program;
}

}  // namespace
}  // namespace qmel
