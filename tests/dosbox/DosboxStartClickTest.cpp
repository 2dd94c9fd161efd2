// Start and a double-click run a DOS dboy.exe through DOSBox: the DOS recorder
// stands in for it and writes what it received and whether it could open its
// file. Every case must open the right file, run in the ROM directory, and
// leave the ROM directory as it was once DOSBox has ended.

#include "FakeWindow.h"

#include "core/Launches.h"
#include "platform/dos/DosNames.h"
#include "platform/dos/DosboxSettings.h"
#include "support/ProgramPlantings.h"
#include "support/DosRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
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
        std::remove((state.EmulatorDir + "/DBOY.REC").c_str());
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
        return test::readDosRecord(state.EmulatorDir + "/DBOY.REC");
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
        // QMel's own folders go here, where the test can see them.
        dir.makeDirectory("state");
        ASSERT_EQ(chmod((dir / "state").c_str(), 0700), 0);
        const char* old = std::getenv("XDG_STATE_HOME");
        previousStateHome = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    }

    void TearDown() override
    {
        if (previousStateHome)
            setenv("XDG_STATE_HOME", previousStateHome->c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
    }

    // What is left in QMel's own folders once every run has ended.
    Strings leftInPrivateFolders() const
    {
        Strings left;
        if (!test::pathExists(dir / "state/qmel"))
            return left;
        for (const std::string& name : test::listNames(dir / "state/qmel")) {
            left.push_back(name);
            if (std::filesystem::is_directory(dir / "state/qmel/" + name)) {
                for (const std::string& inside : test::listNames(dir / "state/qmel/" + name))
                    left.push_back(name + "/" + inside);
            }
        }
        return left;
    }

    std::optional<std::string> previousStateHome;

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
    // DOSBox never sees the shared folder: the ROM is copied into a folder
    // of QMel's own, under the name it has everywhere.
    void expectTheRomOpenedByDosbox(const std::map<std::string, std::string>& record)
    {
        EXPECT_EQ(record.count("ARG") ? record.at("ARG") : "(no record)", hashedShortName(rom));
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
    EXPECT_EQ(leftInPrivateFolders(), Strings{});
}

// The other user watches the shared folder with inotify and plants case
// twins of the DOS name the moment QMel has read the folder's names, before
// DOSBox opens anything: planted after the check, one was opened instead.
// Which of the names DOSBox takes follows the folder's listing order, the
// file system's hash of the names: several twins, so that one comes first.
class TwinPlanter {
public:
    // Plants names with bytes in folder as user, right after the first read
    // of the folder's listing that follows the construction.
    TwinPlanter(const std::string& folder, const Strings& names, const std::string& bytes, uid_t user)
    {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(planted_), 0);
        watcher_ = fork();
        if (watcher_ == 0) {
            close(ready[0]);
            close(planted_[0]);
            if (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 || setresuid(user, user, user) != 0)
                _exit(1);
            const int watch = inotify_init1(IN_CLOEXEC);
            if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_ACCESS) < 0)
                _exit(2);
            const char byte = 'R';
            if (write(ready[1], &byte, 1) != 1)
                _exit(3);
            // The folder's own listing read, not a file's content.
            for (bool listed = false; !listed;) {
                pollfd readable{watch, POLLIN, 0};
                alignas(inotify_event) char events[4096];
                const ssize_t got = poll(&readable, 1, 120000) == 1 ? read(watch, events, sizeof events) : -1;
                if (got <= 0)
                    _exit(4);
                for (ssize_t at = 0; at < got;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    listed = listed || ((event->mask & IN_ISDIR) && event->len == 0);
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
            for (const std::string& name : names) {
                const int fd = open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
                    _exit(5);
                close(fd);
            }
            if (write(planted_[1], &byte, 1) != 1)
                _exit(6);
            _exit(0);
        }
        close(ready[1]);
        close(planted_[1]);
        char byte = 0;
        watching_ = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
    }
    ~TwinPlanter()
    {
        if (watcher_ > 0) {
            kill(watcher_, SIGKILL);
            waitpid(watcher_, nullptr, 0);
        }
        close(planted_[0]);
    }

    bool watching() const { return watching_; }
    // Whether the twin was planted (it has been once the start is over).
    bool planted()
    {
        char byte = 0;
        return read(planted_[0], &byte, 1) == 1;
    }

private:
    pid_t watcher_ = -1;
    int planted_[2] = {-1, -1};
    bool watching_ = false;
};

TEST_F(SharedFolderAttack, ATwinPlantedRightAfterTheCheckIsNeverOpened)
{
    struct Case {
        const char* what;
        std::string rom;
        Strings twins;
    };
    const Case cases[] = {
        {"the hashed link's name", rom, {"~e5h4043.gb", "~E5H4043.gb", "~e5h4043.GB", "~E5h4043.Gb"}},
        {"a ROM that keeps its own name", "tetris.gb", {"TETRIS.GB", "Tetris.gb", "tetris.GB", "TETRIS.gb"}},
    };
    for (const std::string& twin : cases[0].twins)
        ASSERT_EQ(dosUpperCase(twin), hashedShortName(rom));
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "race" + std::to_string(++number);
        dir.makeDirectory(folder);
        ASSERT_EQ(chmod((dir / folder).c_str(), 01777), 0);
        dir.write(folder + "/" + c.rom, "the rom");
        TwinPlanter planter(dir / folder, c.twins, "the other user's file", other);
        ASSERT_TRUE(planter.watching());
        Strings statusTexts;
        const auto record = start(dir / folder, c.rom, statusTexts);
        EXPECT_TRUE(planter.planted()) << "the watcher never planted its twin";
        EXPECT_EQ(statusTexts, (Strings{"...Loading...", "...Ready..."}));
        EXPECT_EQ(record.count("ARG") ? record.at("ARG") : "(no record)", privateDosName(c.rom));
        EXPECT_EQ(record.count("HEAD") ? record.at("HEAD") : "", "the rom") << "the other user's file was opened";
        Strings names = c.twins;
        names.push_back(c.rom);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(test::listNames(dir / folder), names);
    }
    EXPECT_EQ(leftInPrivateFolders(), Strings{});
}

// The same race in an emulator folder others may write: their DBOY.EXE,
// planted once QMel has read the folder, ran as the user with C: and D:
// writable. Theirs is the speed program, which writes SPEED.OUT into C:.
TEST_F(SharedFolderAttack, AProgramPlantedInTheEmulatorFolderNeverRuns)
{
    if (test::dosSpeedProgram().empty())
        GTEST_SKIP() << "the DOS speed program was not built: nasm is missing";
    dir.makeDirectory("sharedemu");
    ASSERT_EQ(chmod((dir / "sharedemu").c_str(), 01777), 0);
    test::installDosRecorder(dir / "sharedemu/dboy.exe");
    state.EmulatorDir = dir / "sharedemu";
    dir.write("mine/" + std::string(rom), std::string{1, 0});  // one round of theirs
    const Strings theirs = {"DBOY.EXE", "Dboy.exe", "dboy.EXE", "DBOY.exe"};
    TwinPlanter planter(dir / "sharedemu", theirs, test::readBytes(test::dosSpeedProgram()), other);
    ASSERT_TRUE(planter.watching());
    Strings statusTexts;
    const auto record = start(dir / "mine", rom, statusTexts);
    EXPECT_TRUE(planter.planted()) << "the watcher never planted its program";
    EXPECT_EQ(statusTexts, (Strings{"...Loading...", "...Ready..."}));
    EXPECT_FALSE(test::pathExists(dir / "mine/SPEED.OUT")) << "the other user's program ran";
    EXPECT_EQ(record.count("SELF") ? record.at("SELF") : "(no record)", "D:\\DBOY.EXE");
    EXPECT_EQ(record.count("OPEN") ? record.at("OPEN") : "", "OK");
    EXPECT_EQ(test::listNames(dir / "sharedemu"), (Strings{"DBOY.EXE", "DBOY.REC", "DBOY.exe", "Dboy.exe", "dboy.EXE", "dboy.exe"}));
    EXPECT_EQ(leftInPrivateFolders(), Strings{});
}

// Another user who may write the emulator folder puts their own DOS program
// under the exact name dboy.exe, or their link of that name to it. Theirs
// is the speed program, which would write SPEED.OUT into C:. They plant it
// as themselves; nothing may start.
TEST_F(SharedFolderAttack, AnotherUsersExactDboyExeNeverRuns)
{
    if (test::dosSpeedProgram().empty())
        GTEST_SKIP() << "the DOS speed program was not built: nasm is missing";
    const std::string theirs = test::readBytes(test::dosSpeedProgram());
    dir.write("mine/" + std::string(rom), std::string{1, 0});  // one round of theirs
    int number = 0;
    for (const test::ProgramPlanting& planting : test::programPlantings()) {
        SCOPED_TRACE(planting.what);
        const std::string folder = dir / ("theiremu" + std::to_string(++number));
        ASSERT_TRUE(test::plantProgram(planting, folder, test::installDosRecorder,
                                       [&](const std::string& path) { return test::writeProgram(path, theirs); }));
        state.EmulatorDir = folder;
        Strings statusTexts;
        const auto record = start(dir / "mine", rom, statusTexts);
        EXPECT_EQ(statusTexts,
                  (Strings{"...Loading...", "dboy.exe is not run: dboy.exe in " + folder + " belongs to nobody"}));
        EXPECT_TRUE(record.empty()) << "a program ran";
        EXPECT_FALSE(test::pathExists(dir / "mine/SPEED.OUT")) << "the other user's program ran";
    }
    EXPECT_EQ(leftInPrivateFolders(), Strings{});
}

// What the emulator writes beside its ROM in a shared folder goes there when
// the run ends, but never over a file that is not the one it replaces. The
// speed program stands in: it replaces SPEED.OUT in C: with its figure.
TEST_F(SharedFolderAttack, WhatTheEmulatorWritesGoesBesideTheRom)
{
    if (test::dosSpeedProgram().empty())
        GTEST_SKIP() << "the DOS speed program was not built: nasm is missing";
    std::filesystem::copy_file(test::dosSpeedProgram(), emulatorDir + "/dboy.exe",
                               std::filesystem::copy_options::overwrite_existing);
    struct Case {
        const char* what;
        uid_t owner;     // of an old SPEED.OUT
        bool old;        // there is one
        bool replaced;   // the new one takes its place
    };
    const Case cases[] = {
        {"a new file", 0, false, true},
        {"the user's own old file", geteuid(), true, true},
        {"another user's file", other, true, false},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "saves" + std::to_string(++number);
        dir.makeDirectory(folder);
        ASSERT_EQ(chmod((dir / folder).c_str(), 01777), 0);
        // SPEED.GB: its save files are SPEED.*, SPEED.OUT among them.
        dir.write(folder + "/SPEED.GB", std::string{1, 0});  // one round
        if (c.old) {
            dir.write(folder + "/SPEED.OUT", "old");
            ASSERT_EQ(chown((dir / folder + "/SPEED.OUT").c_str(), c.owner, c.owner), 0);
        }
        Strings statusTexts;
        start(dir / folder, "SPEED.GB", statusTexts);
        EXPECT_EQ(statusTexts, (Strings{"...Loading...", "...Ready..."}));
        ASSERT_TRUE(test::pathExists(dir / folder + "/SPEED.OUT"));
        const std::string written = test::readBytes(dir / folder + "/SPEED.OUT");
        if (c.replaced) {
            // The ticks the round took, in decimal, not ERR.
            EXPECT_TRUE(!written.empty() && written[0] >= '0' && written[0] <= '9') << written;
            EXPECT_EQ(leftInPrivateFolders(), Strings{});
        } else {
            EXPECT_EQ(written, "old");
            // Not lost: kept in QMel's own folder.
            const Strings left = leftInPrivateFolders();
            ASSERT_EQ(left.size(), 2u);
            EXPECT_EQ(left[1].substr(left[1].find('/')), "/SPEED.OUT");
        }
        EXPECT_EQ(test::listNames(dir / folder), (Strings{"SPEED.GB", "SPEED.OUT"}));
    }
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

// The other user holds a lock on a file until let go, or for a minute.
class OtherUsersLock {
public:
    OtherUsersLock(const std::string& path, int kind, uid_t user)
    {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(letGo_), 0);
        holder_ = fork();
        if (holder_ == 0) {
            close(ready[0]);
            close(letGo_[1]);
            if (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 || setresuid(user, user, user) != 0)
                _exit(1);
            const int fd = open(path.c_str(), O_RDONLY);
            if (fd < 0 || flock(fd, kind) != 0)
                _exit(2);
            const char byte = 'L';
            if (write(ready[1], &byte, 1) != 1)
                _exit(3);
            pollfd until{letGo_[0], POLLIN, 0};
            poll(&until, 1, 60000);
            _exit(0);
        }
        close(ready[1]);
        close(letGo_[0]);
        char byte = 0;
        locked_ = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
    }
    ~OtherUsersLock() { letGo(); }

    bool locked() const { return locked_; }
    void letGo()
    {
        if (holder_ <= 0)
            return;
        close(letGo_[1]);
        int status = 0;
        waitpid(holder_, &status, 0);
        holder_ = -1;
    }

private:
    pid_t holder_ = -1;
    int letGo_[2] = {-1, -1};
    bool locked_ = false;
};

TEST_F(SharedFolderAttack, AnotherUsersLockOnTheRomNeverHoldsTheStart)
{
    // A start that waited for the exclusive lock would come back only when
    // the other user lets go.
    const std::string romPath = shared() + "/" + rom;
    OtherUsersLock lock(romPath, LOCK_EX, other);
    ASSERT_TRUE(lock.locked()) << "the other user could not lock the ROM";

    bool stillLocked = false;
    Strings statusTexts;
    const auto record = start(shared(), rom, statusTexts, [&] {
        // Right after StartClick came back: the other user must still hold it.
        const int probe = open(romPath.c_str(), O_RDONLY | O_CLOEXEC);
        stillLocked = probe >= 0 && flock(probe, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        close(probe);
    });
    lock.letGo();
    EXPECT_TRUE(stillLocked) << "StartClick waited for the other user's lock";
    EXPECT_EQ(statusTexts, (Strings{"...Loading...", "...Ready..."}));
    expectTheRomOpenedByDosbox(record);
    EXPECT_EQ(test::listNames(shared()), Strings{rom});
}

// In a ROM folder only the user writes, others may still read the ROM and
// lock it: their lock must not keep QMel's link once its run has ended.
TEST_F(SharedFolderAttack, AnotherUsersLockNeverKeepsTheLink)
{
    dir.write("mine/" + std::string(rom), "the rom");
    ASSERT_EQ(chmod((dir / "mine").c_str(), 0755), 0);
    ASSERT_EQ(chmod((dir / "mine/" + rom).c_str(), 0644), 0);
    for (const int kind : {LOCK_SH, LOCK_EX}) {
        SCOPED_TRACE(kind == LOCK_SH ? "shared lock" : "exclusive lock");
        OtherUsersLock lock(dir / "mine/" + rom, kind, other);
        ASSERT_TRUE(lock.locked()) << "the other user could not lock the ROM";
        Strings statusTexts;
        const auto record = start(dir / "mine", rom, statusTexts);
        EXPECT_EQ(statusTexts, (Strings{"...Loading...", "...Ready..."}));
        EXPECT_EQ(record.count("ARG") ? record.at("ARG") : "(no record)", hashedShortName(rom));
        EXPECT_EQ(record.count("HEAD") ? record.at("HEAD") : "", "the rom");
        // DOSBox and its waiter have ended; the other user still holds the lock.
        EXPECT_EQ(test::listNames(dir / "mine"), Strings{rom}) << "the link was left behind";
    }
}

}  // namespace
}  // namespace qmel
