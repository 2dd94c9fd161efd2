// Start and a double-click run a DOS dboy.exe through DOSBox: the DOS recorder
// stands in for it and writes what it received and whether it could open its
// file. Every case must open the right file, run in the ROM directory, and
// leave the ROM directory as it was once DOSBox has ended.

#include "FakeWindow.h"

#include "core/Launches.h"
#include "platform/dos/DosNames.h"
#include "platform/dos/DosboxSettings.h"
#include "support/DosRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qmel {
namespace {

using test::FakeWindow;
using test::TempDir;
using Strings = std::vector<std::string>;

// DOSBox alone takes about a second; a loaded machine under sanitizers more.
constexpr int DosboxSeconds = 120;

bool dosboxInstalled() { return std::system("command -v dosbox >/dev/null 2>&1") == 0; }

enum class Expect { OwnName, HashedLink, DosboxAlias };

struct Case {
    const char* what;
    std::string romDirectory;  // below the test's directory
    Strings files;             // created there, in this order
    std::string argument;      // Edit1's text; "@" stands for the test's directory
    std::string opened;        // the file that must be opened, below the test's directory
    Expect expect;
    char drive = 'C';          // where the DOS program finds it
};

class DosboxStartClick : public testing::Test {
protected:
    void SetUp() override
    {
        if (test::dosRecorderProgram().empty())
            GTEST_SKIP() << "the DOS recorder was not built: nasm is missing (scripts/install-deps.sh)";
        if (!dosboxInstalled())
            GTEST_SKIP() << "dosbox is not installed (scripts/install-deps.sh installs it)";
        dir.makeDirectory("home");
        dir.makeDirectory("emu");
        test::installDosRecorder(emulatorDir + "/dboy.exe");
        state.EmulatorDir = emulatorDir;
        headless.emplace(dir / "home");
    }

    // Runs StartClick in the ROM directory on Edit1's text and waits until the
    // recorder has written its record and DOSBox and its waiter have ended.
    std::map<std::string, std::string> start(const std::string& romDirectory, const std::string& edit,
                                             Strings& statusTexts, const std::function<void()>& whenStarted = {})
    {
        std::remove((emulatorDir + "/DBOY.REC").c_str());
        FakeWindow window{systemPlatform()};
        window.edit = edit;
        {
            test::ScopedCurrentDirectory inRoms(romDirectory);
            // A figure for the log, not a check: the start must not wait for DOSBox.
            const auto before = std::chrono::steady_clock::now();
            StartClick(state, window, systemPlatform());
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - before;
            std::printf("FIGURE StartClick through DOSBox: %.1f ms\n", took.count());
        }
        if (whenStarted)
            whenStarted();
        statusTexts = window.statusTexts;
        EXPECT_TRUE(test::waitUntilNoneWorkingIn(dir.path(), DosboxSeconds))
            << "DOSBox was still running after " << DosboxSeconds << " s and was ended";
        return test::readDosRecord(emulatorDir + "/DBOY.REC");
    }

    TempDir dir;
    const std::string emulatorDir = dir / "emu";
    LauncherState state;
    std::optional<test::HeadlessDosbox> headless;
};

std::string replaceAt(std::string text, const std::string& by)
{
    const std::size_t at = text.find('@');
    return at == std::string::npos ? text : text.replace(at, 1, by);
}

TEST_F(DosboxStartClick, EveryRomNameOpensItsFileInTheRomDirectory)
{
    Strings collisions;
    for (int i = 1; i <= 12; ++i)
        collisions.push_back("Collision Test " + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".gb");
    // Over 239 bytes: DOSBox would abort on the path; by descriptor it works.
    std::string deep = "deep";
    while (deep.size() < 300)
        deep += "/a directory name of some fifty bytes, and then more";

    const Case cases[] = {
        {"clean 8.3 name", "roms", {"TETRIS.GB"}, "TETRIS.GB", "roms/TETRIS.GB", Expect::OwnName},
        {"lower case", "roms", {"zelda.gbc"}, "zelda.gbc", "roms/zelda.gbc", Expect::OwnName},
        {"long name", "roms", {"Tetris (World).gb"}, "Tetris (World).gb", "roms/Tetris (World).gb",
         Expect::HashedLink},
        {"brackets", "roms", {"Zelda [!].gb"}, "Zelda [!].gb", "roms/Zelda [!].gb", Expect::HashedLink},
        {"percent", "roms", {"100% Mario.gb"}, "100% Mario.gb", "roms/100% Mario.gb", Expect::HashedLink},
        {"percent in a short name", "roms", {"100%.gb"}, "100%.gb", "roms/100%.gb", Expect::OwnName},
        {"plus", "roms", {"Mario+Luigi.gb"}, "Mario+Luigi.gb", "roms/Mario+Luigi.gb", Expect::HashedLink},
        {"non-ASCII", "roms", {"Pok\xC3\xA9mon Gelb.gbc"}, "Pok\xC3\xA9mon Gelb.gbc",
         "roms/Pok\xC3\xA9mon Gelb.gbc", Expect::HashedLink},
        {"Latin-1 byte", "roms", {"caf\xE9.gb"}, "caf\xE9.gb", "roms/caf\xE9.gb", Expect::HashedLink},
        {"case twin", "twins", {"TETRIS.GB", "Tetris.gb"}, "Tetris.gb", "twins/Tetris.gb", Expect::HashedLink},
        {"other case twin", "twins2", {"Tetris.gb", "TETRIS.GB"}, "TETRIS.GB", "twins2/TETRIS.GB",
         Expect::HashedLink},
        {"a literal alias", "aliases", {"Tetris (World).gb", "TETRIS~1.GB"}, "TETRIS~1.GB", "aliases/TETRIS~1.GB",
         Expect::HashedLink},
        {"collides after 6 characters", "collisions", collisions, "Collision Test 11.gb",
         "collisions/Collision Test 11.gb", Expect::HashedLink},
        {"blank and umlaut in the directory", "Spiele f\xC3\xBCr Kinder", {"Tetris (World).gb"},
         "Tetris (World).gb", "Spiele f\xC3\xBCr Kinder/Tetris (World).gb", Expect::HashedLink},
        {"double quote in the directory", "roms \"quoted\"", {"tetris.gb"}, "tetris.gb",
         "roms \"quoted\"/tetris.gb", Expect::OwnName},
        {"percent in the directory", "100% roms", {"Dr. Mario.gb"}, "Dr. Mario.gb", "100% roms/Dr. Mario.gb",
         Expect::HashedLink},
        {"directory path over 239 bytes", deep, {"Kirby's Dream Land.gb"}, "Kirby's Dream Land.gb",
         deep + "/Kirby's Dream Land.gb", Expect::HashedLink},
        {"file outside the working directory", "here", {}, "../elsewhere/Metroid II.gb",
         "elsewhere/Metroid II.gb", Expect::HashedLink, 'E'},
        {"absolute path", "here2", {}, "@/elsewhere2/WARIO.GB", "elsewhere2/WARIO.GB", Expect::OwnName, 'E'},
        // DOSBox's own devices, whose names would open the device.
        {"EMS device name", "devices", {"emmxxxx0.gb"}, "emmxxxx0.gb", "devices/emmxxxx0.gb", Expect::HashedLink},
        {"CD-ROM device name", "devices2", {"MSCD001.GB"}, "MSCD001.GB", "devices2/MSCD001.GB", Expect::HashedLink},
        // Only the file argument becomes a DOS name: the options stay options.
        {"files named like the options", "options", {"-verbose", "0", "-VERBOSE"}, "TETRIS.GB", "options/TETRIS.GB",
         Expect::OwnName},
    };

    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++number;
        const std::string romDirectory = dir / c.romDirectory;
        dir.makeDirectory(c.romDirectory);
        for (std::size_t i = 0; i < c.files.size(); ++i)
            dir.write(c.romDirectory + "/" + c.files[i], "ROM#" + std::to_string(number) + "." + std::to_string(i));
        const std::string content = "OPENED#" + std::to_string(number);
        dir.write(c.opened, content);
        const std::string openedDirectory = dir / c.opened.substr(0, c.opened.rfind('/'));
        const Strings before = test::listNames(romDirectory);
        const Strings beforeOpened = test::listNames(openedDirectory);

        Strings statusTexts;
        const auto record = start(romDirectory, replaceAt(c.argument, dir.path()), statusTexts);

        EXPECT_EQ(statusTexts, (Strings{"...Loading...", "...Ready..."}));
        const std::string longName = c.opened.substr(c.opened.rfind('/') + 1);
        std::string dosName =
            c.expect == Expect::OwnName ? dosUpperCase(longName) : hashedShortName(longName);
        if (c.drive != 'C')
            dosName = std::string(1, c.drive) + ":\\" + dosName;
        EXPECT_EQ(record.count("TAIL") ? record.at("TAIL") : "(no record)", " -verbose 0 \"" + dosName + "\"");
        EXPECT_EQ(record.count("SELF") ? record.at("SELF") : "", "D:\\DBOY.EXE");
        EXPECT_EQ(record.count("CWD") ? record.at("CWD") : "", "C:\\");
        EXPECT_EQ(record.count("OPEN") ? record.at("OPEN") : "", "OK");
        EXPECT_EQ(record.count("HEAD") ? record.at("HEAD") : "", content);
        EXPECT_EQ(test::listNames(romDirectory), before) << "something was left in the ROM directory";
        EXPECT_EQ(test::listNames(openedDirectory), beforeOpened);
    }
}

TEST_F(DosboxStartClick, TheSameRomGetsTheSameDosNameEveryTime)
{
    dir.write("roms/Tetris (World).gb", "first");
    std::string firstName;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Files that come and go renumber DOSBox's aliases, not our names.
        dir.write("roms/Tetris DX (World).gbc", "other");
        dir.write("roms/Tetris " + std::to_string(run) + ".gb", "other");
        Strings statusTexts;
        const auto record = start(dir / "roms", "Tetris (World).gb", statusTexts);
        ASSERT_EQ(record.count("ARG"), 1u);
        EXPECT_EQ(record.at("HEAD"), "first");
        if (run == 0)
            firstName = record.at("ARG");
        EXPECT_EQ(record.at("ARG"), firstName);
    }
}

TEST_F(DosboxStartClick, FallsBackToDosboxsAliasWhereNoLinkCanBeMade)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Tetris (World).gb", "TETRIS~1.GB"},
        {"Mario+Luigi.gb", "MARIO+~1.GB"},
    };
    int number = 0;
    for (const auto& [longName, alias] : cases) {
        SCOPED_TRACE(longName);
        // The link's name is taken by a file of the user's.
        const std::string roms = "roms" + std::to_string(++number);
        dir.write(roms + "/" + longName, "the rom");
        dir.write(roms + "/" + hashedShortName(longName), "not a link");
        Strings statusTexts;
        const auto record = start(dir / roms, longName, statusTexts);
        EXPECT_EQ(statusTexts, (Strings{"...Loading...", "...Ready..."}));
        EXPECT_EQ(record.count("ARG") ? record.at("ARG") : "", alias);
        EXPECT_EQ(record.count("HEAD") ? record.at("HEAD") : "", "the rom");
        EXPECT_EQ(test::listNames(dir / roms), (Strings{longName, hashedShortName(longName)}));
    }
}

TEST_F(DosboxStartClick, WhatCannotReachDosIsReportedAndNothingStarts)
{
    // Zelda [!].gb's alias cannot be opened, con.gb's is the console; and
    // their links' names are taken.
    for (const char* rom : {"Zelda [!].gb", "con.gb"}) {
        dir.write(std::string("roms/") + rom, "rom");
        dir.write("roms/" + hashedShortName(rom), "not a link");
    }
    struct Refused {
        std::string edit;
        std::string status;
    };
    const Refused refused[] = {
        {"Zelda [!].gb", "no DOS name can reach Zelda [!].gb"},
        {"con.gb", "no DOS name can reach con.gb"},
        {"x\" >C:\\PWN.TXT \"y", "no DOS name can reach x\" >C:\\PWN.TXT \"y"},
        {std::string(120, 'A'), "the command line is too long for DOS"},
    };
    const Strings before = test::listNames(dir / "roms");
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.edit);
        Strings statusTexts;
        const auto record = start(dir / "roms", r.edit, statusTexts);
        EXPECT_EQ(statusTexts, (Strings{"...Loading...", r.status}));
        EXPECT_TRUE(record.empty()) << "the DOS program ran";
        EXPECT_EQ(test::listNames(dir / "roms"), before);
    }
}

TEST_F(DosboxStartClick, TheMaskAndOtherTextsThatNameNoFileArePassedAsTheyAre)
{
    dir.makeDirectory("roms");
    // DOS's own answers: 3 for a name it cannot take, 2 for one not found.
    const std::pair<std::string, std::string> edits[] = {
        {"*.zip;*.gb;*.gbc", "ERR 03"}, {"", "ERR 02"}, {"NOFILE.GB", "ERR 02"}};
    for (const auto& [edit, opened] : edits) {
        SCOPED_TRACE(edit);
        Strings statusTexts;
        const auto record = start(dir / "roms", edit, statusTexts);
        EXPECT_EQ(statusTexts, (Strings{"...Loading...", "...Ready..."}));
        EXPECT_EQ(record.count("TAIL") ? record.at("TAIL") : "", " -verbose 0 \"" + edit + "\"");
        EXPECT_EQ(record.count("OPEN") ? record.at("OPEN") : "", opened);
        EXPECT_EQ(test::listNames(dir / "roms"), Strings{});
    }
}

// Without a settings file to read, DOSBox reads a dosbox.conf from its working
// directory, the ROM folder: so when the user's own cannot be read or made
// (HOME not writable), one planted there took effect. Its ems=false would
// take DOSBox's EMS device EMMXXXX0 away from the DOS program.
TEST_F(DosboxStartClick, ADosboxConfInTheRomFolderIsNeverRead)
{
    dir.write("roms/dosbox.conf", "[dos]\r\nems=false\r\n");
    dir.write("not a directory", "");
    headless.emplace(dir / "not a directory/home");
    Strings statusTexts;
    // A text that names no file, passed in quotes as the recorder wants it.
    const auto record = start(dir / "roms", "C:\\EMMXXXX0", statusTexts);
    EXPECT_EQ(statusTexts, (Strings{"...Loading...", "...Ready..."}));
    EXPECT_EQ(record.count("OPEN") ? record.at("OPEN") : "(no record)", "OK")
        << "no EMS device: the ROM folder's dosbox.conf was read";
}

// DOSBox runs the emulator at full speed, but cycles the user set in their
// own DOSBox settings stay theirs. The speed program counts the BIOS ticks
// its work takes in DOS time, which DOSBox measures in cycles: at a fixed
// 1,000 cycles a millisecond, one instruction a cycle, 54.9 ms a tick.
TEST_F(DosboxStartClick, CyclesTheUserChoseAreKept)
{
    if (test::dosSpeedProgram().empty())
        GTEST_SKIP() << "the DOS speed program was not built: nasm is missing";
    std::filesystem::copy_file(test::dosSpeedProgram(), emulatorDir + "/dboy.exe",
                               std::filesystem::copy_options::overwrite_existing);
    const int rounds = 8;
    dir.write("roms/WORK.GB", std::string{static_cast<char>(rounds), 0});
    const double fixedTicks = rounds * test::DosSpeedInstructionsPerRound / 1000.0 / 54.9254;
    struct Case {
        const char* what;
        std::string settings;  // the user's DOSBox settings file; "" for none
        bool fixed;            // at 1,000 cycles a millisecond
    };
    const Case cases[] = {
        {"no settings of the user's", "", false},
        {"DOSBox's generated settings", "[cpu]\ncore=auto\ncputype=auto\ncycles=auto\n", false},
        {"the user's fixed cycles", "[cpu]\ncore=auto\ncycles=fixed 1000\n", true},
        {"the user's core and cycles", "[cpu]\ncore=normal\ncycles=fixed 1000\n", true},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string home = "home" + std::to_string(++number);
        dir.makeDirectory(home);
        if (!c.settings.empty())
            dir.write(home + "/" + DosboxUserSettingsFolder + "/" + DosboxUserSettingsName, c.settings);
        headless.emplace(dir / home);
        std::remove((dir / "roms/SPEED.OUT").c_str());
        Strings statusTexts;
        start(dir / "roms", "WORK.GB", statusTexts);
        EXPECT_EQ(statusTexts, (Strings{"...Loading...", "...Ready..."}));
        ASSERT_TRUE(test::pathExists(dir / "roms/SPEED.OUT")) << "the speed program wrote nothing";
        const double ticks = std::atof(test::readBytes(dir / "roms/SPEED.OUT").c_str());
        std::printf("FIGURE %s: %.0f ticks (%.1f at 1,000 cycles a millisecond)\n", c.what, ticks, fixedTicks);
        if (c.fixed)
            EXPECT_NEAR(ticks, fixedTicks, fixedTicks * 0.2);
        else
            EXPECT_LT(ticks, fixedTicks / 2);
    }
}


// Another local user (here "nobody") shares the ROM folder, sticky and
// world-writable as /tmp is, and tries to have DOSBox open a file of theirs,
// to keep a name of the user's, or to freeze the window with a lock.
class SharedFolderAttack : public DosboxStartClick {
protected:
    static constexpr uid_t other = 65534;
    static constexpr const char* rom = "Tetris (World).gb";

    void SetUp() override
    {
        DosboxStartClick::SetUp();
        if (IsSkipped())
            return;
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to act as a second user";
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);  // let the other user in
        dir.makeDirectory("shared");
        ASSERT_EQ(chmod(shared().c_str(), 01777), 0);
        dir.write("shared/" + std::string(rom), "the rom");
        ASSERT_EQ(chmod((shared() + "/" + rom).c_str(), 0644), 0);
    }

    std::string shared() const { return dir / "shared"; }

    // A file or link of the other user's in the shared folder.
    void plantFile(const std::string& name, const std::string& bytes)
    {
        dir.write("shared/" + name, bytes);
        ASSERT_EQ(chown((shared() + "/" + name).c_str(), other, other), 0);
    }
    void plantLink(const std::string& name, const std::string& target)
    {
        ASSERT_EQ(symlink(target.c_str(), (shared() + "/" + name).c_str()), 0);
        ASSERT_EQ(lchown((shared() + "/" + name).c_str(), other, other), 0);
    }

    // The DOS name the emulator was handed and what it read, or why not.
    void expectTheRomOpenedByDosbox(const std::map<std::string, std::string>& record)
    {
        EXPECT_EQ(record.count("ARG") ? record.at("ARG") : "(no record)", "TETRIS~1.GB");
        EXPECT_EQ(record.count("OPEN") ? record.at("OPEN") : "", "OK");
        EXPECT_EQ(record.count("HEAD") ? record.at("HEAD") : "", "the rom");
    }
};

TEST_F(SharedFolderAttack, ACaseTwinOfTheLinksNameIsNeverOpened)
{
    const std::string twin = "~e5h4043.gb";
    ASSERT_EQ(dosUpperCase(twin), hashedShortName(rom));
    plantFile(twin, "the other user's file");
    Strings statusTexts;
    const auto record = start(shared(), rom, statusTexts);
    EXPECT_EQ(statusTexts, (Strings{"...Loading...", "...Ready..."}));
    expectTheRomOpenedByDosbox(record);
    EXPECT_EQ(test::listNames(shared()), (Strings{rom, twin}));
}

TEST_F(SharedFolderAttack, AnotherUsersLinkIsNeverTakenOver)
{
    // Pointing at the ROM now, and at anything once DOSBox has started.
    const std::string link = hashedShortName(rom);
    plantLink(link, rom);
    Strings statusTexts;
    const auto record = start(shared(), rom, statusTexts);
    EXPECT_EQ(statusTexts, (Strings{"...Loading...", "...Ready..."}));
    expectTheRomOpenedByDosbox(record);
    struct stat st;
    ASSERT_EQ(lstat((shared() + "/" + link).c_str(), &st), 0) << "the other user's link was removed";
    EXPECT_EQ(st.st_uid, other);
}

TEST_F(SharedFolderAttack, AnotherUsersLockOnTheRomNeverHoldsTheStart)
{
    // The other user holds an exclusive lock until told to let go, or for
    // a minute: a start that waited for it would come back only then.
    int ready[2];
    int letGo[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(letGo), 0);
    const std::string romPath = shared() + "/" + rom;
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        close(ready[0]);
        close(letGo[1]);
        if (setgroups(0, nullptr) != 0 || setresgid(other, other, other) != 0 || setresuid(other, other, other) != 0)
            _exit(1);
        const int fd = open(romPath.c_str(), O_RDONLY);
        if (fd < 0 || flock(fd, LOCK_EX) != 0)
            _exit(2);
        const char byte = 'L';
        if (write(ready[1], &byte, 1) != 1)
            _exit(3);
        pollfd until{letGo[0], POLLIN, 0};
        poll(&until, 1, 60000);
        _exit(0);
    }
    close(ready[1]);
    close(letGo[0]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the other user could not lock the ROM";
    close(ready[0]);

    bool stillLocked = false;
    Strings statusTexts;
    const auto record = start(shared(), rom, statusTexts, [&] {
        // Right after StartClick came back: the other user must still hold it.
        const int probe = open(romPath.c_str(), O_RDONLY | O_CLOEXEC);
        stillLocked = probe >= 0 && flock(probe, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        close(probe);
    });
    close(letGo[1]);
    int status = 0;
    waitpid(holder, &status, 0);
    EXPECT_TRUE(stillLocked) << "StartClick waited for the other user's lock";
    EXPECT_EQ(statusTexts, (Strings{"...Loading...", "...Ready..."}));
    // No link while the lock is elsewhere: DOSBox's alias instead.
    expectTheRomOpenedByDosbox(record);
    EXPECT_EQ(test::listNames(shared()), Strings{rom});
}

}  // namespace
}  // namespace qmel
