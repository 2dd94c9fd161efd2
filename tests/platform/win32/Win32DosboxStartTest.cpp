// A DOS dboy.exe on Windows starts through DOSBox. The DOSBox here is the
// recorder named DOSBox.exe on PATH, and dboy.exe a small MZ file with no new
// header: what is checked is the exact command line DOSBox would get, its
// directory, and that the DOS name it passes opens the right ROM.

#include "platform/dos/DosboxSettings.h"
#include "platform/dos/DosNames.h"
#include "platform/win32/Win32DosboxStart.h"
#include "platform/win32/Win32Platform.h"

#include "support/Recorder.h"
#include "support/TempDir.h"
#include "support/win32/ProcessState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <windows.h>
#include <shlobj.h>

namespace qmel {
namespace {

using test::TempDir;
using test::environment;
using test::osCurrentDirectory;
using test::ScopedEnvironment;

// A DOS program: "MZ", a header of 64 bytes, no new header.
std::string dosProgram() { return std::string("MZ") + std::string(62, '\0') + std::string(16, '\x90'); }

// The folder as DOSBox reads it: "." and ".." included, in the volume's order.
std::vector<std::string> rawListing(const std::string& directory)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((directory + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.emplace_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

std::string undoublePercent(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%')
            ++i;
    }
    return out;
}

class Win32DosboxStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.makeDirectory("BIN");
        test::installRecorder(dir / "BIN/DOSBox.exe");
        dir.makeDirectory("DBOY");
        dir.write("DBOY/dboy.exe", dosProgram());
        dir.makeDirectory("ROMS");
        dir.makeDirectory("records");
    }

    // Starts dboy.exe from emulatorDir on fileArgument in the ROM folder, as
    // the Start button does; the reason, or "" and the one record.
    std::string start(const std::string& emulatorDir, const std::string& fileArgument, test::RecordedStart& started)
    {
        EXPECT_EQ(platform.changeDirectory(dir / "ROMS"), 0);
        const std::string records = dir / ("records/" + std::to_string(++starts));
        CreateDirectoryA(records.c_str(), nullptr);
        ScopedEnvironment to("QMEL_RECORDER_DIR", records);
        const std::string program = emulatorDir + "\\dboy.exe";
        const std::string reason = platform.startDetached(
            {program, {"-verbose", "0", fileArgument}, program + " -verbose 0 \"" + fileArgument + "\"", false, 2});
        if (reason.empty()) {
            const auto all = test::waitForRecords(records, 1);
            EXPECT_EQ(all.size(), 1u);
            if (!all.empty())
                started = all[0];
        }
        return reason;
    }

    TempDir dir;
    test::ScopedCurrentDirectory back{osCurrentDirectory()};
    ScopedEnvironment path{"PATH", dir / "BIN" + ";" + environment("PATH")};
    Win32Platform platform;
    int starts = 0;
};

TEST_F(Win32DosboxStartTest, FindsDosboxOnPathElseInItsInstallFolder)
{
    EXPECT_EQ(findDosbox(), dir / "BIN/DOSBox.exe");

    dir.makeDirectory("PF/DOSBox-0.74-3");
    test::installRecorder(dir / "PF/DOSBox-0.74-3/DOSBox.exe");
    ScopedEnvironment noPath("PATH", environment("windir") + "\\system32");
    ScopedEnvironment programFiles("ProgramFiles", dir / "PF");
    ScopedEnvironment programFiles86("ProgramFiles(x86)", dir / "NOSUCH");
    EXPECT_EQ(findDosbox(), dir / "PF/DOSBox-0.74-3/DOSBox.exe");
}

// The current directory is the ROM folder being browsed: a DOSBox.exe planted
// there must never run, whatever PATH holds. Only absolute PATH entries and
// the install folders are searched.
TEST_F(Win32DosboxStartTest, NeverFindsDosboxInTheRomFolder)
{
    test::installRecorder(dir / "ROMS/DOSBox.exe");
    dir.makeDirectory("ROMS/sub");
    test::installRecorder(dir / "ROMS/sub/DOSBox.exe");
    ASSERT_EQ(platform.changeDirectory(dir / "ROMS"), 0);
    const std::string bin = dir / "BIN";
    const std::string paths[] = {
        bin,                 // the current directory is searched before PATH
        ";" + bin,           // an empty entry
        ".;" + bin,          // the current directory by name
        "sub;" + bin,        // relative
        "\"sub\";" + bin,    // relative, quoted
        "\\" + (dir / "ROMS").substr(3) + ";" + bin,  // from the current drive's root
        bin.substr(0, 2) + "sub;" + bin,                  // "C:sub", from the drive's current directory
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        ScopedEnvironment searched("PATH", path);
        EXPECT_EQ(findDosbox(), bin + "\\DOSBox.exe");
    }
    {
        ScopedEnvironment searched("PATH", ";.;sub;" + environment("windir") + "\\system32");
        ScopedEnvironment programFiles("ProgramFiles", dir / "NOSUCH");
        ScopedEnvironment programFiles86("ProgramFiles(x86)", dir / "NOSUCH");
        EXPECT_EQ(findDosbox(), "");
    }
    ScopedEnvironment quoted("PATH", "\"" + bin + "\";" + environment("PATH"));
    EXPECT_EQ(findDosbox(), bin + "\\DOSBox.exe");

    // And the start itself runs the installed DOSBox.
    dir.write("ROMS/TETRIS.GB", "ROM");
    ScopedEnvironment searched("PATH", ".;" + bin);
    test::RecordedStart started;
    ASSERT_EQ(start(dir / "DBOY", "TETRIS.GB", started), "");
    ASSERT_EQ(started.arguments.size(), 1u);
    EXPECT_TRUE(started.arguments[0].starts_with(bin + "\\DOSBox.exe ")) << started.arguments[0];
}

// DOSBox gets QMel's own settings file, in the user's local application
// data: full speed, unless the user's own DOSBox settings chose cycles.
TEST_F(Win32DosboxStartTest, DosboxGetsQMelsOwnSettingsFile)
{
    char local[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, local, CSIDL_LOCAL_APPDATA, FALSE));
    EXPECT_EQ(dosboxSettingsPath(), std::string(local) + "\\QMel\\dosbox.conf");
    const std::string userFolder = std::string(local) + "\\DOSBox";
    const std::string userSettings = userFolder + "\\" + DosboxUserSettingsName;
    ASSERT_FALSE(test::pathExists(userSettings)) << "this test would change the user's own DOSBox settings";
    dir.write("ROMS/TETRIS.GB", "ROM");
    const std::string users[] = {"", "[cpu]\r\ncycles=fixed 1000\r\n", ""};
    for (const std::string& user : users) {
        SCOPED_TRACE(user);
        if (!user.empty()) {
            CreateDirectoryA(userFolder.c_str(), nullptr);
            FILE* file = std::fopen(userSettings.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            std::fwrite(user.data(), 1, user.size(), file);
            std::fclose(file);
        } else {
            DeleteFileA(userSettings.c_str());
        }
        test::RecordedStart started;
        ASSERT_EQ(start(dir / "DBOY", "TETRIS.GB", started), "");
        EXPECT_NE(started.arguments.at(0).find(" -conf " + quotedArgument(dosboxSettingsPath()) + " "),
                  std::string::npos);
        EXPECT_EQ(test::readBytes(dosboxSettingsPath()), dosboxSettings(user));
    }
    DeleteFileA(userSettings.c_str());
    RemoveDirectoryA(userFolder.c_str());
    EXPECT_NE(test::readBytes(dosboxSettingsPath()).find("cycles=max"), std::string::npos);
}

TEST_F(Win32DosboxStartTest, QuotesArgumentsAsTheCommandLineParsersReadThem)
{
    const std::pair<std::string, std::string> cases[] = {
        {"c:", "c:"},
        {"@echo off", "\"@echo off\""},
        {"", "\"\""},
        {"D:\\DBOY.EXE -verbose 0 \"A.GB\"", "\"D:\\DBOY.EXE -verbose 0 \\\"A.GB\\\"\""},
        {"mount d \"C:\\My Games\\\\\"", "\"mount d \\\"C:\\My Games\\\\\\\\\\\"\""},
        {"C:\\DOS BOX\\", "\"C:\\DOS BOX\\\\\""},
    };
    for (const auto& [argument, quoted] : cases)
        EXPECT_EQ(quotedArgument(argument), quoted) << argument;
}

TEST_F(Win32DosboxStartTest, RunsDosboxInTheRomFolderWithADosNameThatOpensTheRom)
{
    const std::string emulatorDir = dir / "DBOY";
    ASSERT_EQ(emulatorDir.find(' '), std::string::npos) << "the expected lines below need a path without blanks";
    // ROM name, and the DOS name when it is known in advance.
    const std::pair<std::string, std::string> roms[] = {
        {"TETRIS.GB", "TETRIS.GB"},
        {"mario.gbc", "MARIO.GBC"},
        {"100%.GB", "100%.GB"},
        {"Tetris (World).gb", ""},
        {"Super Mario Land 2.gb", ""},
        {"Zelda [!].gb", ""},
        {"Mario 100%.gbc", ""},
        {"game.v1.2.gb", ""},
        // Many sharing a prefix: Windows' short names turn to hashes after
        // the fourth, DOSBox's aliases count on.
        {"Pokemon Edition 01.gbc", ""},
        {"Pokemon Edition 02.gbc", ""},
        {"Pokemon Edition 03.gbc", ""},
        {"Pokemon Edition 04.gbc", ""},
        {"Pokemon Edition 05.gbc", ""},
        {"Pokemon Edition 06.gbc", ""},
        {"Pokemon Edition 07.gbc", ""},
        {"Pokemon Edition 08.gbc", ""},
        {"Pokemon Edition 09.gbc", ""},
        {"Pokemon Edition 10.gbc", ""},
        {"Pokemon Edition 11.gbc", ""},
        {"Pokemon Edition 12.gbc", ""},
        // Beside them, a file that bears DOSBox's first alias for them: its
        // own name would open another ROM in DOSBox.
        {"POKEMO~1.GBC", ""},
        // Wine's short names are hashes: these two share SUPE~2GE.GB, which
        // opens whichever the folder lists first.
        {"Super Mario Land 2 - 6 Golden Coins (UE) (V1.2) [!] part 0453.gb", ""},
        {"Super Mario Land 2 - 6 Golden Coins (UE) (V1.2) [!] part 1549.gb", ""},
    };
    for (const auto& [rom, known] : roms)
        dir.write("ROMS/" + rom, "ROM " + rom);
    // Files named like the emulator's options are no ROMs and change nothing.
    dir.write("ROMS/-verbose", "not an option");
    dir.write("ROMS/0", "not an option");

    for (const auto& [rom, known] : roms) {
        SCOPED_TRACE(rom);
        test::RecordedStart started;
        ASSERT_EQ(start(emulatorDir, rom, started), "");
        EXPECT_EQ(started.workingDirectory, dir / "ROMS");
        ASSERT_EQ(started.arguments.size(), 1u);
        const std::string head = dir / "BIN/DOSBox.exe" + " -userconf -conf " + quotedArgument(dosboxSettingsPath()) +
                                 " -noautoexec -c \"@echo off\" -c \"mount c .\" -c \"mount d " +
                                 emulatorDir + "\" -c c: -c \"D:\\DBOY.EXE -verbose 0 \\\"";
        const std::string tail = "\\\"\" -c exit";
        const std::string& line = started.arguments[0];
        ASSERT_TRUE(line.starts_with(head) && line.ends_with(tail)) << line;
        const std::string dosName = undoublePercent(line.substr(head.size(), line.size() - head.size() - tail.size()));
        if (!known.empty()) {
            EXPECT_EQ(dosName, known);
        }
        EXPECT_EQ(dosName.find_first_of(" []\"/\\"), std::string::npos) << dosName;
        // DOSBox opens it: by the name DOSBox gives the ROM, else by a name
        // Windows opens it by and DOSBox gives no other entry.
        const std::vector<std::string> listed = rawListing(dir / "ROMS");
        const std::vector<std::string> given = dosboxNames(listed);
        bool dosboxs = false;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            // Braced: a gtest macro after an if is an if-else of its own.
            if (listed[i] == rom) {
                dosboxs = given[i] == dosName;
            } else {
                EXPECT_NE(given[i], dosName) << listed[i];
            }
        }
        if (!dosboxs) {
            EXPECT_EQ(test::readBytes(dir / ("ROMS/" + dosName)), "ROM " + rom) << dosName;
        }
    }
    EXPECT_EQ(test::listNames(dir / "ROMS").size(), std::size(roms) + 2) << "nothing is left behind";
}

TEST_F(Win32DosboxStartTest, AStartThatCannotHappenSaysWhy)
{
    dir.write("ROMS/TETRIS.GB", "ROM");
    dir.makeDirectory("100% DBOY");
    dir.write("100% DBOY/dboy.exe", dosProgram());
    test::RecordedStart none;

    EXPECT_EQ(start(dir / "NOSUCH", "TETRIS.GB", none), "dboy.exe not found in " + dir / "NOSUCH");
    EXPECT_EQ(start(dir / "100% DBOY", "TETRIS.GB", none), "DOSBox cannot mount " + dir / "100% DBOY");
    EXPECT_EQ(start(dir / "DBOY", "x\" >C:\\PWN.TXT \"y", none), "no DOS name can reach x\" >C:\\PWN.TXT \"y");
    {
        ScopedEnvironment noPath("PATH", environment("windir") + "\\system32");
        ScopedEnvironment programFiles("ProgramFiles", dir / "NOSUCH");
        ScopedEnvironment programFiles86("ProgramFiles(x86)", dir / "NOSUCH");
        EXPECT_EQ(start(dir / "DBOY", "TETRIS.GB", none),
                  "DOSBox is not installed: install DOSBox 0.74 for Windows");
    }
    EXPECT_TRUE(test::listNames(dir / "records/1").empty());
    EXPECT_FALSE(test::pathExists("C:\\PWN.TXT"));
}

}  // namespace
}  // namespace qmel
