// A DOS start on Windows from folders other users may write: what DOSBox
// opens and runs is the user's, whatever another user plants once the start
// has happened. DOSBox here is a stand-in (tests/recorder/dosbox_win32.cpp)
// that opens the files through its drives by the DOS names it is given, and
// waits, once started, for the test's watcher to plant files first.

#include "platform/dos/DosNames.h"
#include "platform/win32/DosboxWaiter.h"
#include "platform/win32/FolderSecurity.h"
#include "platform/win32/Win32Platform.h"

#include "support/TempDir.h"
#include "support/win32/ProcessState.h"

#include <gtest/gtest.h>

#include <functional>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>
#include <tlhelp32.h>

namespace qmel {
namespace {

using test::TempDir;
using test::environment;
using test::osCurrentDirectory;
using test::ScopedEnvironment;

// A DOS program: "MZ", a header of 64 bytes, no new header; mark tells two
// apart.
std::string dosProgram(const std::string& mark)
{
    return std::string("MZ") + std::string(62, '\0') + mark;
}

std::string sidText(PSID sid)
{
    char* text = nullptr;
    if (!ConvertSidToStringSidA(sid, &text))
        return {};
    std::string out = text;
    LocalFree(text);
    return out;
}

// Lets everyone add, remove and rename entries, as a shared folder does
// (Wine makes the Unix folder world-writable).
void shareWithEveryone(const std::string& folder)
{
    EXPLICIT_ACCESSA access[2]{};
    access[0].grfAccessPermissions = GENERIC_ALL;
    access[0].grfAccessMode = SET_ACCESS;
    access[0].grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    access[0].Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access[0].Trustee.ptstrName = static_cast<LPSTR>(currentUser());
    access[1] = access[0];
    access[1].Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    access[1].Trustee.ptstrName = const_cast<LPSTR>("Everyone");
    PACL dacl = nullptr;
    ASSERT_EQ(SetEntriesInAclA(2, access, nullptr, &dacl), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(SetNamedSecurityInfoA(const_cast<char*>(folder.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, dacl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    LocalFree(dacl);
}

// The Unix path of a Windows path under Wine; "" elsewhere.
std::string unixPath(const std::string& path)
{
    using ToUnix = char* (*)(const wchar_t*);
    const auto toUnix =
        reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
    if (!toUnix)
        return {};
    std::wstring wide(path.begin(), path.end());
    char* unix = toUnix(wide.c_str());
    if (!unix)
        return {};
    std::string out = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return out;
}

// Runs a Unix program under Wine, as another Unix user would, until done()
// holds (Wine does not wait for a Unix program's end). False where there is
// no Unix side.
bool runUnix(const std::string& program, const std::vector<std::string>& arguments,
             const std::function<bool()>& done)
{
    if (unixPath("C:\\").empty())
        return false;
    std::string command = program;
    for (const std::string& argument : arguments) {
        EXPECT_EQ(argument.find_first_of("\" \t"), std::string::npos) << argument;
        command += " " + argument;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const std::string windowsProgram = "Z:" + program;
    EXPECT_TRUE(CreateProcessA(windowsProgram.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process))
        << GetLastError();
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int i = 0; i < 6000 && !done(); ++i)
        Sleep(10);
    EXPECT_TRUE(done()) << command;
    return true;
}

// Another user's file, planted under exactly this name, beside one that
// differs only in letter case where there is one. Wine matches names
// ignoring case, as Windows does, so under Wine the file is put there from
// the Unix side.
void plant(const std::string& path, const std::string& bytes)
{
    const std::string staged = path.substr(0, path.find_last_of('\\')) + "-planted";
    ASSERT_FALSE(test::pathExists(staged));
    {
        const HANDLE file = CreateFileA(staged.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                        nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    const std::string to = unixPath(path.substr(0, path.find_last_of('\\'))) + "/" +
                           path.substr(path.find_last_of('\\') + 1);
    if (!runUnix("/bin/mv", {"-n", "--", unixPath(staged), to}, [&] { return !test::pathExists(staged); })) {
        ASSERT_TRUE(MoveFileExA(staged.c_str(), path.c_str(), 0)) << path << ": error " << GetLastError();
    }
    ASSERT_FALSE(test::pathExists(staged)) << path << " was taken";
}

bool folderOthersMayWrite(const std::string& folder)
{
    const HANDLE handle = CreateFileA(folder.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const bool others = othersMayWrite(handle);
    CloseHandle(handle);
    return others;
}

// Waits (bounded, 60 s) until a file exists.
bool waitForFile(const std::string& path)
{
    for (int i = 0; i < 6000; ++i) {
        if (test::pathExists(path))
            return true;
        Sleep(10);
    }
    return false;
}

// Waits for this program's own children that run this program: the waiters.
void waitForWaiters()
{
    char self[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    const std::string name = std::string(self, length).substr(std::string(self, length).find_last_of('\\') + 1);
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    std::vector<HANDLE> waiters;
    for (bool more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID == GetCurrentProcessId() && lstrcmpiA(entry.szExeFile, name.c_str()) == 0) {
            if (const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID))
                waiters.push_back(process);
        }
    }
    CloseHandle(snapshot);
    for (const HANDLE waiter : waiters) {
        EXPECT_EQ(WaitForSingleObject(waiter, 60000), WAIT_OBJECT_0);
        CloseHandle(waiter);
    }
}

std::string qmelFolder()
{
    char local[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, local, CSIDL_LOCAL_APPDATA, FALSE);
    return std::string(local) + "\\QMel";
}

// The folders QMel made for runs, and left.
std::vector<std::string> runFolders()
{
    std::vector<std::string> found;
    CreateDirectoryA(qmelFolder().c_str(), nullptr);
    for (const std::string& name : test::listNames(qmelFolder())) {
        if (name.starts_with("drive-"))
            found.push_back(qmelFolder() + "\\" + name);
    }
    return found;
}

void removeFolder(const std::string& folder)
{
    for (const std::string& name : test::listNames(folder))
        DeleteFileA((folder + "\\" + name).c_str());
    RemoveDirectoryA(folder.c_str());
}

struct DosboxRun {
    std::string reason;   // why the start did not happen, or ""
    std::string romName;  // the DOS names DOSBox was given
    std::string programName;
    std::string rom;  // the bytes DOSBox opened
    std::string program;
    std::string line;  // DOSBox's command line
};

class Win32PrivateStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // What a failed test before left.
        for (const std::string& folder : runFolders())
            removeFolder(folder);
        dir.makeDirectory("BIN");
        ASSERT_TRUE(CopyFileA(QMEL_DOSBOX_STANDIN_PATH, (dir / "BIN/DOSBox.exe").c_str(), FALSE));
        dir.makeDirectory("DBOY");
        dir.write("DBOY/dboy.exe", userProgram);
        dir.makeDirectory("ROMS");
        dir.makeDirectory("out");
    }

    // Starts dboy.exe in emulatorFolder on rom in romFolder, as the Start
    // button does. Once DOSBox has started, and before it opens anything,
    // watcher runs with the DOS names it was given (the file's, then the
    // program's).
    DosboxRun start(const std::string& rom, const std::string& save,
              const std::function<void(const std::string&, const std::string&)>& watcher)
    {
        return start(dir / "ROMS", dir / "DBOY", rom, save, watcher);
    }
    DosboxRun start(const std::string& romFolder, const std::string& emulatorFolder, const std::string& rom,
              const std::string& save, const std::function<void(const std::string&, const std::string&)>& watcher)
    {
        DosboxRun run;
        const std::string out = dir / ("out/" + std::to_string(++starts));
        CreateDirectoryA(out.c_str(), nullptr);
        const std::string eventName = "qmel-test-go-" + std::to_string(GetCurrentProcessId()) + "-" +
                                      std::to_string(starts);
        const HANDLE go = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
        ScopedEnvironment toDir("QMEL_STANDIN_DIR", out);
        ScopedEnvironment toGo("QMEL_STANDIN_GO", eventName);
        ScopedEnvironment toSave("QMEL_STANDIN_SAVE", save);
        EXPECT_EQ(platform.changeDirectory(romFolder), 0);
        const std::string program = emulatorFolder + "\\dboy.exe";
        run.reason = platform.startDetached({program, {"-verbose", "0", rom}, program + " -verbose 0 \"" + rom + "\"",
                                             false, 2});
        if (run.reason.empty() && waitForFile(out + "\\started")) {
            const std::string started = test::readBytes(out + "\\started");
            run.romName = started.substr(0, started.find('\n'));
            run.programName = started.substr(started.find('\n') + 1);
            run.programName.pop_back();
            watcher(run.romName, run.programName);
            SetEvent(go);
            EXPECT_TRUE(waitForFile(out + "\\done")) << "DOSBox did not run through";
            run.rom = test::readBytes(out + "\\rom");
            run.program = test::readBytes(out + "\\program");
            run.line = test::readBytes(out + "\\line");
            waitForWaiters();
        }
        CloseHandle(go);
        return run;
    }

    const std::string userProgram = dosProgram("the user's emulator");
    const std::string othersProgram = dosProgram("another user's program");
    TempDir dir;
    test::ScopedCurrentDirectory back{osCurrentDirectory()};
    ScopedEnvironment path{"PATH", dir / "BIN" + ";" + environment("PATH")};
    Win32Platform platform;
    int starts = 0;
};

// The owner and DACL of a folder decide; %U stands for the user's SID.
TEST(FolderSecurityTest, OthersMayWriteWhenAnyoneElseMayChangeTheEntries)
{
    const std::string user = sidText(currentUser());
    ASSERT_FALSE(user.empty());
    const std::pair<std::string, bool> cases[] = {
        {"O:%U D:P(A;OICI;FA;;;%U)(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", false},
        {"O:%U D:(A;OICI;FA;;;%U)(A;OICI;0x1200a9;;;WD)", false},  // everyone reads and lists
        {"O:%U D:(A;OICI;FA;;;%U)(A;OICI;0x1301ff;;;WD)", true},   // Wine's world-writable folder
        {"O:%U D:(A;;0x2;;;AU)", true},                            // adds files
        {"O:%U D:(A;;0x4;;;BU)", true},                            // adds folders
        {"O:%U D:(A;;0x40;;;WD)", true},                           // removes entries
        {"O:%U D:(A;;SD;;;WD)", true},
        {"O:%U D:(A;;WD;;;WD)", true},  // may change the DACL
        {"O:%U D:(A;;WO;;;WD)", true},  // may take the folder over
        {"O:%U D:(A;;GW;;;WD)", true},
        {"O:%U D:(A;;GA;;;WD)", true},
        {"O:%U D:(A;;FR;;;WD)(A;;FA;;;%U)", false},
        {"O:%U D:(A;OICIIO;FA;;;WD)(A;;FA;;;%U)", false},  // only for what is made inside
        {"O:%U D:(A;OICIIO;FA;;;CO)(A;;FA;;;%U)", false},
        {"O:%U D:(D;;FA;;;WD)(A;;FA;;;%U)", false},
        {"O:%U D:(A;;FA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464)", false},
        {"O:BU D:(A;;FA;;;%U)", true},  // another owner may always change the DACL
        {"O:SY D:(A;;FA;;;%U)", false},
        {"O:BA D:(A;;FA;;;%U)", false},
        {"O:%U D:", false},  // an empty DACL: no one may do anything
    };
    for (const auto& [pattern, others] : cases) {
        std::string text = pattern;
        for (std::size_t at; (at = text.find("%U")) != std::string::npos;)
            text.replace(at, 2, user);
        SCOPED_TRACE(text);
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(text.c_str(), SDDL_REVISION_1, &descriptor,
                                                                         nullptr));
        PSID owner = nullptr;
        PACL dacl = nullptr;
        BOOL defaulted = FALSE, present = FALSE;
        ASSERT_TRUE(GetSecurityDescriptorOwner(descriptor, &owner, &defaulted));
        ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
        EXPECT_EQ(othersMayWrite(owner, present ? dacl : nullptr, currentUser()), others);
        LocalFree(descriptor);
    }
    // No DACL at all: anyone may do anything.
    EXPECT_TRUE(othersMayWrite(currentUser(), nullptr, currentUser()));
}

// Whatever another user plants in a shared folder once the start has
// happened, DOSBox opens the user's ROM and runs the user's emulator: a case
// twin of the ROM's own name, a file bearing the DOS name given for a long
// name, a case twin of the emulator.
TEST_F(Win32PrivateStartTest, NothingPlantedAfterTheStartChangesWhatDosboxOpensOrRuns)
{
    struct Case {
        std::string rom;
        bool romFolderShared;
        bool emulatorFolderShared;
        bool oneFolder = false;  // the emulator beside its ROMs
    };
    const Case cases[] = {
        {"tetris.gb", true, false},
        {"Tetris (World).gb", true, false},
        {"Super Mario Land 2 - 6 Golden Coins (UE) (V1.2) [!].gb", true, false},
        {"mario.gb", false, true},
        {"zelda.gb", true, true},
        {"kirby.gb", true, true, true},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rom);
        // Folders of its own for each case.
        const std::string roms = dir / ("case" + std::to_string(++number) + "ROMS");
        const std::string emulator = c.oneFolder ? roms : dir / ("case" + std::to_string(number) + "DBOY");
        CreateDirectoryA(roms.c_str(), nullptr);
        CreateDirectoryA(emulator.c_str(), nullptr);
        dir.write("case" + std::to_string(number) + "ROMS/" + c.rom, "the user's ROM " + c.rom);
        dir.write((c.oneFolder ? "case" + std::to_string(number) + "ROMS" : "case" + std::to_string(number) + "DBOY") +
                      "/dboy.exe",
                  userProgram);
        if (c.romFolderShared)
            shareWithEveryone(roms);
        if (c.emulatorFolderShared)
            shareWithEveryone(emulator);
        ASSERT_EQ(folderOthersMayWrite(roms), c.romFolderShared);
        ASSERT_EQ(folderOthersMayWrite(emulator), c.emulatorFolderShared);
        const DosboxRun run = start(roms, emulator, c.rom, "", [&](const std::string& romName,
                                                                   const std::string& programName) {
            if (c.romFolderShared)
                plant(roms + "\\" + romName, "another user's file");
            if (c.emulatorFolderShared)
                plant(emulator + "\\" + programName, othersProgram);
        });
        ASSERT_EQ(run.reason, "");
        EXPECT_EQ(run.rom, "the user's ROM " + c.rom) << run.romName;
        EXPECT_EQ(run.program, userProgram) << run.programName;
        EXPECT_TRUE(runFolders().empty()) << "the run's folder goes when it ends";
        EXPECT_EQ(test::readBytes(roms + "\\" + c.rom), "the user's ROM " + c.rom);
        EXPECT_EQ(test::readBytes(emulator + "\\dboy.exe"), userProgram);
    }
}

// What the emulator writes in a shared folder's stand-in comes back beside
// the ROM when DOSBox ends: a new save file under a name still free, a
// changed one over the file it was copied from while that is unchanged.
// What cannot go back stays in QMel's folder, and nothing of the user's is
// overwritten.
TEST_F(Win32PrivateStartTest, SaveFilesComeBackBesideTheRomNeverOverAFileChangedMeanwhile)
{
    struct Case {
        const char* what;
        std::string before;     // TETRIS.SAV before the run, or ""
        std::string meanwhile;  // what is written while DOSBox runs, or ""
        std::string meanwhileName;
        bool comesBack;
    };
    const std::string saved = "the save the emulator wrote in this run";
    const Case cases[] = {
        {"a new save file", "", "", "", true},
        {"a save file changed in the run", "the old save", "", "", true},
        {"a save file changed meanwhile", "the old save", "the user's newer save", "TETRIS.SAV", false},
        {"the name taken meanwhile", "", "another user's save", "tetris.sav", false},
    };
    shareWithEveryone(dir / "ROMS");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("ROMS/tetris.gb", "the user's ROM");
        if (!c.before.empty())
            dir.write("ROMS/TETRIS.SAV", c.before);
        const DosboxRun run = start("tetris.gb", saved, [&](const std::string&, const std::string&) {
            if (c.meanwhile.empty())
                return;
            if (c.before.empty())
                plant(dir / ("ROMS/" + c.meanwhileName), c.meanwhile);
            else
                dir.write("ROMS/" + c.meanwhileName, c.meanwhile);
        });
        ASSERT_EQ(run.reason, "");
        ASSERT_EQ(run.rom, "the user's ROM");
        const std::vector<std::string> left = runFolders();
        if (c.comesBack) {
            EXPECT_EQ(test::readBytes(dir / "ROMS/TETRIS.SAV"), saved);
            EXPECT_TRUE(left.empty());
        } else {
            EXPECT_EQ(test::readBytes(dir / ("ROMS/" + c.meanwhileName)), c.meanwhile);
            EXPECT_EQ(left.size(), 1u) << "the run's save stays in QMel's folder";
            if (left.size() == 1) {
                EXPECT_EQ(test::listNames(left[0]), std::vector<std::string>{"TETRIS.SAV"});
                EXPECT_EQ(test::readBytes(left[0] + "\\TETRIS.SAV"), saved);
            }
        }
        for (const std::string& folder : left)
            removeFolder(folder);
        for (const std::string& name : test::listNames(dir / "ROMS"))
            DeleteFileA((dir / ("ROMS/" + name)).c_str());
    }
}

// Folders only the user can write start as they always did: mounted
// themselves, nothing copied.
TEST_F(Win32PrivateStartTest, FoldersOnlyTheUserCanWriteAreMountedThemselves)
{
    ASSERT_FALSE(folderOthersMayWrite(dir / "ROMS"));
    ASSERT_FALSE(folderOthersMayWrite(dir / "DBOY"));
    dir.write("ROMS/tetris.gb", "the user's ROM");
    const DosboxRun run = start("tetris.gb", "a save", [&](const std::string&, const std::string&) {
        EXPECT_TRUE(runFolders().empty()) << "nothing is copied";
    });
    ASSERT_EQ(run.reason, "");
    EXPECT_EQ(run.rom, "the user's ROM");
    EXPECT_EQ(run.program, userProgram);
    EXPECT_NE(run.line.find("\"mount c .\" -c \"mount d " + dir / "DBOY" + "\""), std::string::npos) << run.line;
    EXPECT_EQ(test::readBytes(dir / "ROMS/TETRIS.SAV"), "a save");
}

// Another user who may write the folder above the ROM folder puts a folder
// of their own in its place while DOSBox runs: the save never goes there, it
// stays in QMel's folder.
TEST_F(Win32PrivateStartTest, NoSaveGoesToAFolderPutInTheRomFolderPlace)
{
    dir.makeDirectory("shared/ROMS");
    const std::string roms = dir / "shared/ROMS";
    dir.write("shared/ROMS/tetris.gb", "the user's ROM");
    shareWithEveryone(roms);
    const std::string unixRoms = unixPath(roms);
    if (unixRoms.empty())
        GTEST_SKIP() << "a folder open without sharing deletion cannot be renamed on Windows";
    const DosboxRun run = start(roms, dir / "DBOY", "tetris.gb", "the save of this run",
                                [&](const std::string&, const std::string&) {
        runUnix("/bin/mv", {"--", unixRoms, unixRoms + "-old"}, [&] { return !test::pathExists(roms); });
        runUnix("/bin/mkdir", {"--", unixRoms}, [&] { return test::pathExists(roms); });
    });
    ASSERT_EQ(run.reason, "");
    EXPECT_EQ(run.rom, "the user's ROM");
    EXPECT_TRUE(test::listNames(roms).empty()) << "nothing goes into the other user's folder";
    EXPECT_FALSE(test::pathExists(roms + "-old\\TETRIS.SAV"));
    const std::vector<std::string> left = runFolders();
    ASSERT_EQ(left.size(), 1u) << "the save stays in QMel's folder";
    EXPECT_EQ(test::readBytes(left[0] + "\\TETRIS.SAV"), "the save of this run");
    removeFolder(left[0]);
}

// qmel.exe started as the waiter shows no window and returns the run's
// folder once DOSBox has ended, on its own: QMel, which started the run, may
// have ended long before.
TEST_F(Win32PrivateStartTest, QMelItselfReturnsTheFolderOnceDosboxHasEnded)
{
    dir.write("ROMS/tetris.gb", "the user's ROM");
    dir.write("ROMS/TETRIS.SAV", "the old save");
    PrivateFolder folder;
    ASSERT_EQ(makePrivateFolder(dir / "ROMS", folder), "");
    for (const auto& [name, returned] : {std::pair{"tetris.gb", false}, std::pair{"TETRIS.SAV", true}}) {
        const HANDLE file = CreateFileA((dir / ("ROMS/" + std::string(name))).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_EQ(copyInto(folder, file, dosUpperCase(name), returned), "");
        CloseHandle(file);
    }
    // DOSBox: the stand-in, on the folder, held until the test lets it go.
    const std::string out = dir / "out/1";
    CreateDirectoryA(out.c_str(), nullptr);
    const std::string eventName = "qmel-test-waiter-" + std::to_string(GetCurrentProcessId());
    const HANDLE go = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
    ScopedEnvironment toDir("QMEL_STANDIN_DIR", out);
    ScopedEnvironment toGo("QMEL_STANDIN_GO", eventName);
    ScopedEnvironment toSave("QMEL_STANDIN_SAVE", "the save of this run");
    std::string commandLine = "DOSBox.exe -c \"mount c " + folder.path + "\" -c \"mount d " + folder.path +
                              "\" -c c: -c \"D:\\TETRIS.GB \\\"TETRIS.GB\\\"\" -c exit";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION dosbox{};
    ASSERT_TRUE(CreateProcessA((dir / "BIN/DOSBox.exe").c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &dosbox));
    EXPECT_EQ(startDosboxWaiter(dosbox.hProcess, {folder}, QMEL_PROGRAM_PATH), "");
    CloseHandle(folder.held);
    CloseHandle(dosbox.hThread);
    CloseHandle(dosbox.hProcess);
    ASSERT_TRUE(waitForFile(out + "\\started"));
    EXPECT_TRUE(test::pathExists(folder.path)) << "the waiter waits for DOSBox";
    SetEvent(go);
    CloseHandle(go);
    ASSERT_TRUE(waitForFile(out + "\\done"));
    EXPECT_EQ(test::readBytes(out + "\\rom"), "the user's ROM");
    for (int i = 0; i < 6000 && test::pathExists(folder.path); ++i)
        Sleep(10);
    EXPECT_FALSE(test::pathExists(folder.path)) << "the folder goes";
    EXPECT_EQ(test::readBytes(dir / "ROMS/TETRIS.SAV"), "the save of this run");
    EXPECT_EQ(test::readBytes(dir / "ROMS/tetris.gb"), "the user's ROM");
}

// Another Unix user's file under Wine: Wine tells its owner as Anonymous
// Logon, which is neither the user nor the system. Their dboy.exe, or a
// link of that name to theirs, never runs; their settings file, under the
// name in any letter case, is never replaced. Wine shows a Unix link as the
// file it leads to, so a link of theirs to the user's own file is replaced
// by the save, the link itself, and never written through.
TEST(OwnerTest, AnotherUsersProgramNeverRunsAndTheirSettingsFileIsNeverReplaced)
{
    TempDir dir;
    if (unixPath("C:\\").empty())
        GTEST_SKIP() << "needs Wine, to make files of another Unix user";
    const std::string other = "65534";
    // Whether Wine tells the file's owner as another Unix user's: Anonymous Logon.
    const auto theirs = [](const std::string& path) {
        const HANDLE file = CreateFileA(path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        PSID owner = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        const bool others = file != INVALID_HANDLE_VALUE &&
                            GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                            nullptr, &descriptor) == ERROR_SUCCESS &&
                            IsWellKnownSid(owner, WinAnonymousSid);
        LocalFree(descriptor);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        return others;
    };
    const std::string dos = "MZ" + std::string(62, '\0');
    dir.write("emu1/dboy.exe", dos);
    dir.write("emu2/theirs.exe", dos);
    dir.write("settings/QMEL_DBOYROMS.INI", "their roms");
    dir.write("home/bashrc", "the user's own");
    if (!runUnix("/bin/chown", {other, unixPath(dir / "emu1/dboy.exe")}, [&] { return theirs(dir / "emu1/dboy.exe"); }))
        GTEST_SKIP() << "no Unix side";
    if (!theirs(dir / "emu1/dboy.exe"))
        GTEST_SKIP() << "cannot give a file to another Unix user (needs root)";
    runUnix("/bin/chown", {other, unixPath(dir / "emu2/theirs.exe")}, [&] { return theirs(dir / "emu2/theirs.exe"); });
    runUnix("/bin/ln", {"-s", "theirs.exe", unixPath(dir / "emu2") + "/dboy.exe"},
            [&] { return test::pathExists(dir / "emu2/dboy.exe"); });
    runUnix("/bin/chown", {other, unixPath(dir / "settings/QMEL_DBOYROMS.INI")},
            [&] { return theirs(dir / "settings/QMEL_DBOYROMS.INI"); });
    runUnix("/bin/ln", {"-s", unixPath(dir / "home/bashrc"), unixPath(dir / "home") + "/Qmel_DBoyRoms.ini"},
            [&] { return test::pathExists(dir / "home/Qmel_DBoyRoms.ini"); });

    Win32Platform platform;
    for (const std::string folder : {"emu1", "emu2"}) {
        SCOPED_TRACE(folder);
        const std::string program = dir / (folder + "/dboy.exe");
        EXPECT_EQ(platform.startDetached({program, {"x"}, program + " x", false}),
                  "dboy.exe is not run: " + program + " belongs to NT AUTHORITY\\ANONYMOUS LOGON");
    }
    const std::string roms = dir / "settings/Qmel_DBoyRoms.ini";
    EXPECT_EQ(platform.replaceFile(platform.resolveName(roms), "C:\\ROMS"), WriteStatus::CannotCreate);
    EXPECT_EQ(test::readBytes(dir / "settings/QMEL_DBOYROMS.INI"), "their roms");
    platform.replaceFile(platform.resolveName(dir / "home/Qmel_DBoyRoms.ini"), "C:\\ROMS");
    EXPECT_EQ(test::readBytes(dir / "home/bashrc"), "the user's own");
}

}  // namespace
}  // namespace qmel
