// The settings save (SaveConfig) on real files, and load and save together.

#include "support/ChildProcess.h"
#include "support/MountNamespace.h"
#include "FakeWindow.h"

#include "core/Errors.h"
#include "core/Settings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qmel {
namespace {

using namespace std::string_literals;
using test::FakeWindow;
using test::listNames;
using test::readBytes;
using test::TempDir;
using Names = std::vector<std::string>;

// The message of the failure that ended the save, or "".
std::string save(LauncherState& state, const LauncherWindow& window)
{
    // Any Failure ends the save and becomes its message; exceptions of other types pass through to
    // the test.
    try {
        SaveConfig(state, window, systemPlatform());
    } catch (const Failure& failure) {
        return failure.message();
    }
    return "";
}

// Each test gets a fresh temporary directory, window and state; loops inside one test reuse them,
// so each case's save writes over the files of the case before.
class SettingsSave : public testing::Test {
protected:
    TempDir dir;
    FakeWindow window{systemPlatform()};
    LauncherState state;
};

TEST_F(SettingsSave, WritesBothMemosByteForByteIntoEmulatorDir)
{
    struct Case {
        std::string emulatorDir;
        std::string memo1;
        std::string memo2;
    };
    // The memos are written as raw bytes: bytes that are not UTF-8, CR LF and an embedded NUL come
    // back unchanged, and a trailing separator gives "//" in both names.
    const Case cases[] = {
        {dir.path(), "/c/DBOY", "/roms"},
        {dir.path(), "", ""},
        {dir.path(), "/d\xff\xfe oy\r\nsecond line\r\n", "a\0b"s},
        {dir.path() + "/", "/c/DBOY", "/roms"},  // "//" stays in the names
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.emulatorDir);
        state.EmulatorDir = c.emulatorDir;
        window.memo1 = c.memo1;
        window.memo2 = c.memo2;
        EXPECT_EQ(save(state, window), "");
        // The two names differ in case ("QMel" against "Qmel"); the listing holds only these two
        // because each case overwrites the files of the one before.
        EXPECT_EQ(state.PathFileName, c.emulatorDir + "/QMel_DBoyPath.ini");
        EXPECT_EQ(state.RomsFileName, c.emulatorDir + "/Qmel_DBoyRoms.ini");
        EXPECT_EQ(listNames(dir.path()), (Names{"QMel_DBoyPath.ini", "Qmel_DBoyRoms.ini"}));
        EXPECT_EQ(readBytes(dir / "QMel_DBoyPath.ini"), c.memo1);
        EXPECT_EQ(readBytes(dir / "Qmel_DBoyRoms.ini"), c.memo2);
    }
}

// An existing file whose name differs only in case is written in place under its own name, with no
// second file made, though RomsFileName still holds the spelling the save creates.
TEST_F(SettingsSave, ReplacesACaseVariantKeepingItsName)
{
    dir.write("QMel_DBoyRoms.ini", "/old/roms");
    dir.write("qmel_dboypath.ini", "/old/emu");
    state.EmulatorDir = dir.path();
    window.memo1 = "/new/emu";
    window.memo2 = "/new/roms";
    EXPECT_EQ(save(state, window), "");
    EXPECT_EQ(listNames(dir.path()), (Names{"QMel_DBoyRoms.ini", "qmel_dboypath.ini"}));
    EXPECT_EQ(readBytes(dir / "qmel_dboypath.ini"), "/new/emu");
    EXPECT_EQ(readBytes(dir / "QMel_DBoyRoms.ini"), "/new/roms");
    EXPECT_EQ(state.RomsFileName, dir / "Qmel_DBoyRoms.ini");
}

TEST_F(SettingsSave, PathFileThatCannotBeCreatedStopsBeforeWriting)
{
    dir.makeDirectory("with path dir");
    dir.makeDirectory("with path dir/QMel_DBoyPath.ini");
    // None of these exists as a directory that can take the file: the CR LF suffix gives a name
    // other than the temporary directory's.
    const std::string emulatorDirs[] = {
        dir / "missing",
        dir.path() + "\r\n",  // from a path file ending with a line break
        dir / "with path dir",  // a directory has the path file's name
    };
    for (const auto& emulatorDir : emulatorDirs) {
        SCOPED_TRACE(emulatorDir);
        state.EmulatorDir = emulatorDir;
        window.memo1 = "/emu";
        window.memo2 = "/roms";
        EXPECT_EQ(save(state, window), "Cannot create file " + emulatorDir + "/QMel_DBoyPath.ini");
        // RomsFileName is set before the path file fails, but the roms file is never created: the
        // save stops at the first file.
        EXPECT_EQ(state.RomsFileName, emulatorDir + "/Qmel_DBoyRoms.ini");
        // No directory is made for "missing", and the blocking directory is left as it was.
        EXPECT_EQ(listNames(dir.path()), (Names{"with path dir"}));
        EXPECT_EQ(listNames(dir / "with path dir"), (Names{"QMel_DBoyPath.ini"}));
        EXPECT_FALSE(test::pathExists(emulatorDir + "/Qmel_DBoyRoms.ini"));
    }
}

TEST_F(SettingsSave, RomsFileThatCannotBeCreatedKeepsThePathFileWritten)
{
    // A directory in the way, under the name written and under a case variant.
    const char* const blockers[] = {"Qmel_DBoyRoms.ini", "QMel_DBoyRoms.ini"};
    for (const char* blocker : blockers) {
        SCOPED_TRACE(blocker);
        TempDir target;
        // The directory blocks only the roms file, so the path file is written first and stays
        // written when the roms file fails.
        target.makeDirectory(blocker);
        state.EmulatorDir = target.path();
        window.memo1 = "/emu";
        window.memo2 = "/roms";
        // With the case-variant blocker the message still names "Qmel_DBoyRoms.ini", the spelling
        // the save creates.
        EXPECT_EQ(save(state, window), "Cannot create file " + target / "Qmel_DBoyRoms.ini");
        EXPECT_EQ(readBytes(target / "QMel_DBoyPath.ini"), "/emu");
        EXPECT_EQ(listNames(target.path()), (Names{"QMel_DBoyPath.ini", blocker}));
    }
}

TEST_F(SettingsSave, DirectoryWithoutWritePermissionCannotTakeTheFiles)
{
    // The directory must be writable while the old file is put there; only then is it made
    // read-only.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    dir.write("QMel_DBoyPath.ini", "/old");
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    state.EmulatorDir = dir.path();
    window.memo1 = "/new";
    const auto result = test::runInChild([&]() -> std::vector<std::string> {
        // Root ignores directory permissions, so the child switches to uid 65534, the group first,
        // as after setuid it could no longer change its group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            return {test::SkipMarker, "cannot become user 65534"};
        // Skips when this user can still write into the directory, since the failure under test
        // could not happen.
        if (access(dir.path().c_str(), W_OK) == 0)
            return {test::SkipMarker, "this user can write into a read-only directory"};
        return {save(state, window)};
    });
    ASSERT_TRUE(result.exitedCleanly) << result.fields.at(0);
    if (result.fields.at(0) == test::SkipMarker)
        GTEST_SKIP() << result.fields.at(1);
    // The save fails on the path file, which keeps its old bytes, and nothing else is left in the
    // directory.
    EXPECT_EQ(result.fields.at(0), "Cannot create file " + dir / "QMel_DBoyPath.ini");
    EXPECT_EQ(readBytes(dir / "QMel_DBoyPath.ini"), "/old");
    EXPECT_EQ(listNames(dir.path()), (Names{"QMel_DBoyPath.ini"}));
}

// The user's own settings files in a directory only root may write: the save
// goes through, and a read-only file of the user's is never replaced.
TEST_F(SettingsSave, TheFilesOwnPermissionsDecide)
{
    struct Case {
        const char* what;
        mode_t fileMode;
        mode_t directoryMode;
        const char* message;  // the full name follows
        const char* pathFile;
        const char* romsFile;
    };
    // In the first case the child cannot add entries to the 0755 directory, which is not its own,
    // yet the save succeeds by writing into its own writable files; in the second a directory
    // anyone may write would allow replacing the files, but their 0444 mode makes the save fail.
    const Case cases[] = {
        {"writable files, locked directory", 0644, 0755, "", "/new emu", "/new roms"},
        {"read-only files, open directory", 0444, 0777, "Cannot create file ", "/old emu", "/old roms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir target;
        ASSERT_EQ(chmod(target.path().c_str(), 0755), 0);
        target.write("QMel_DBoyPath.ini", "/old emu");
        target.write("Qmel_DBoyRoms.ini", "/old roms");
        for (const char* name : {"QMel_DBoyPath.ini", "Qmel_DBoyRoms.ini"}) {
            // Both files belong to uid 65534, the user the child becomes, so only the file and
            // directory modes decide.
            ASSERT_EQ(chown((target / name).c_str(), 65534, 65534), 0);
            ASSERT_EQ(chmod((target / name).c_str(), c.fileMode), 0);
        }
        ASSERT_EQ(chmod(target.path().c_str(), c.directoryMode), 0);
        state.EmulatorDir = target.path();
        window.memo1 = "/new emu";
        window.memo2 = "/new roms";
        const auto result = test::runInChild([&]() -> std::vector<std::string> {
            // Supplementary groups are dropped first so that no group membership still grants
            // access, and this needs root, as do setgid and setuid.
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
                return {test::SkipMarker, "cannot become user 65534"};
            return {save(state, window)};
        });
        ASSERT_TRUE(result.exitedCleanly) << result.fields.at(0);
        if (result.fields.at(0) == test::SkipMarker)
            GTEST_SKIP() << result.fields.at(1);
        // In the read-only case the message is "Cannot create file " and the path file's full
        // name; the save stops there, so the roms file keeps "/old roms" too.
        const std::string expected = *c.message ? c.message + target / "QMel_DBoyPath.ini" : "";
        EXPECT_EQ(result.fields.at(0), expected);
        EXPECT_EQ(readBytes(target / "QMel_DBoyPath.ini"), c.pathFile);
        EXPECT_EQ(readBytes(target / "Qmel_DBoyRoms.ini"), c.romsFile);
        EXPECT_EQ(listNames(target.path()), (Names{"QMel_DBoyPath.ini", "Qmel_DBoyRoms.ini"}));
    }
}

// A first run in a sticky directory everyone may write, as /tmp: while the
// window is open another user puts links under the settings files' names. The
// save must not write through them into the user's files, whatever the
// kernel's own protected_symlinks says; the user's own links still work.
TEST_F(SettingsSave, AnotherUsersLinkInASharedStickyDirectoryIsNotFollowed)
{
    const uid_t user = 1001;
    const uid_t attacker = 1002;
    const uid_t root = 0;  // the shared directory's owner
    struct Link {
        std::string name;    // in the shared directory
        std::string target;  // "~/" stands for the user's home directory
        uid_t owner;
    };
    struct Case {
        const char* what;
        std::vector<Link> links;
        const char* failing;  // the file named in the failure, or "" for none
        std::string homeFile; // below the home directory: "" for none
        std::string homeText; // what it holds afterwards
    };
    // The cases require that a link be followed only when it belongs to the user or to the
    // directory's owner, that each hop of a chain be checked, including a directory link inside a
    // target, and that a case variant be checked like the exact name.
    const Case cases[] = {
        {"another user's links to the user's files",
         {{"QMel_DBoyPath.ini", "~/.bashrc", attacker}, {"Qmel_DBoyRoms.ini", "~/.bash_profile", attacker}},
         "QMel_DBoyPath.ini", ".bashrc", "the user's bashrc"},
        {"another user's link to a file the user does not have yet",
         {{"Qmel_DBoyRoms.ini", "~/.bash_profile", attacker}}, "Qmel_DBoyRoms.ini", ".bashrc",
         "the user's bashrc"},
        {"another user's link under a case variant",
         {{"qmel_dboypath.ini", "~/.bashrc", attacker}}, "QMel_DBoyPath.ini", ".bashrc", "the user's bashrc"},
        {"the user's link to another user's link",
         {{"QMel_DBoyPath.ini", "planted", user}, {"planted", "~/.bashrc", attacker}}, "QMel_DBoyPath.ini",
         ".bashrc", "the user's bashrc"},
        {"another user's link to a directory on the way",
         {{"QMel_DBoyPath.ini", "planted/.bashrc", user}, {"planted", "~", attacker}}, "QMel_DBoyPath.ini",
         ".bashrc", "the user's bashrc"},
        {"the user's own link to the user's file",
         {{"QMel_DBoyPath.ini", "~/.bashrc", user}}, "", ".bashrc", "/new emu"},
        {"the user's own link to a new file of the user's",
         {{"Qmel_DBoyRoms.ini", "~/roms.ini", user}}, "", "roms.ini", "/new roms"},
        {"a link of the directory's owner", {{"QMel_DBoyPath.ini", "~/.bashrc", root}}, "", ".bashrc", "/new emu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir top;
        // Mode 0755 lets the user reach both shared and home under top.
        ASSERT_EQ(chmod(top.path().c_str(), 0755), 0);
        top.makeDirectory("shared");
        // Mode 01777 lets anyone create entries, and the sticky bit keeps each user's entries from
        // being removed by others.
        ASSERT_EQ(chmod((top / "shared").c_str(), 01777), 0);
        top.makeDirectory("home");
        top.write("home/.bashrc", "the user's bashrc");
        for (const char* mine : {"home", "home/.bashrc"})
            ASSERT_EQ(chown((top / mine).c_str(), user, user), 0);
        for (const Link& link : c.links) {
            // A leading "~" is replaced by top's home, so "~/.bashrc" becomes top/home/.bashrc;
            // other targets are relative and resolve inside the shared directory, where the link
            // lies.
            const std::string target =
                link.target.starts_with("~") ? top / "home" + link.target.substr(1) : link.target;
            const std::string at = top / ("shared/" + link.name);
            ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0) << at;
            // lchown sets the owner of the link itself, not of its target, and it is that owner
            // the cases vary.
            ASSERT_EQ(lchown(at.c_str(), link.owner, link.owner), 0) << at;
        }
        state.EmulatorDir = top / "shared";
        window.memo1 = "/new emu";
        window.memo2 = "/new roms";
        const auto result = test::runInChild([&]() -> std::vector<std::string> {
            // setresgid and setresuid set the real, effective and saved ids, so the child cannot
            // regain root during the save; groups are dropped first, while it still may.
            if (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 ||
                setresuid(user, user, user) != 0)
                return {test::SkipMarker, "cannot become user 1001"};
            return {save(state, window)};
        });
        ASSERT_TRUE(result.exitedCleanly) << result.fields.at(0);
        if (result.fields.at(0) == test::SkipMarker)
            GTEST_SKIP() << result.fields.at(1);
        // An expected failure names the settings file in the shared directory, not the link's
        // target.
        EXPECT_EQ(result.fields.at(0), *c.failing ? "Cannot create file " + top / "shared/" + c.failing : "");
        // The home file either keeps the user's bashrc or holds the memo written through a link
        // the save may follow.
        EXPECT_EQ(readBytes(top / ("home/" + c.homeFile)), c.homeText);
        // No case may create .bash_profile, which only links owned by uid 1002 point at.
        EXPECT_FALSE(test::pathExists(top / "home/.bash_profile")) << "a file was made through the link";
        // After a refused link the home holds only .bashrc, so no file was created there through
        // any link.
        if (*c.failing != '\0') {
            EXPECT_EQ(listNames(top / "home"), (Names{".bashrc"})) << "something was written into the home";
        }
    }
}

// In the first case the path file fails and the roms file is never written; in the second the path
// file is written, then the roms file fails.
TEST_F(SettingsSave, ShortWriteFailsAndKeepsTheOldFile)
{
    // The child may write at most 100 bytes per file, so a longer memo is cut short.
    struct Case {
        std::string memo1;
        std::string memo2;
        const char* oldFile;
        const char* newFile;  // written before the failure, or nullptr
    };
    const Case cases[] = {
        {std::string(1000, 'p'), "/roms", "QMel_DBoyPath.ini", nullptr},
        {"/emu", std::string(1000, 'r'), "Qmel_DBoyRoms.ini", "QMel_DBoyPath.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oldFile);
        TempDir target;
        target.write(c.oldFile, "old bytes");
        state.EmulatorDir = target.path();
        window.memo1 = c.memo1;
        window.memo2 = c.memo2;
        const auto result = test::runInChild([&]() -> std::vector<std::string> {
            // A soft limit of 100 bytes on each file the child writes; the hard limit stays
            // unlimited.
            const rlimit limit{100, RLIM_INFINITY};
            // Ignoring SIGXFSZ makes a write past the limit return an error instead of ending the
            // child, so the save can report it.
            if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return {"cannot limit the file size"};
            return {save(state, window)};
        });
        ASSERT_TRUE(result.exitedCleanly) << result.fields.at(0);
        EXPECT_EQ(result.fields.at(0), "Stream write error");
        // The cut-short memo never replaced the old file, and the listing below shows no other
        // file left beside it.
        EXPECT_EQ(readBytes(target / c.oldFile), "old bytes");
        Names expected{c.oldFile};
        if (c.newFile) {
            // The path file goes first in the expected listing, as "QMel" sorts before "Qmel" byte
            // by byte.
            expected.insert(expected.begin(), c.newFile);
            EXPECT_EQ(readBytes(target / c.newFile), "/emu");
        }
        EXPECT_EQ(listNames(target.path()), expected);
    }
}

TEST_F(SettingsSave, FullDiskFailsAndKeepsTheOldFile)
{
    dir.makeDirectory("small");
    state.EmulatorDir = dir / "small";
    // One mebibyte cannot fit in the 64 KiB file system mounted below.
    window.memo1 = std::string(1 << 20, 'x');
    // A small tmpfs in a mount namespace of the child's own; it goes with the child.
    const auto result = test::runInChild([&]() -> std::vector<std::string> {
        // Each helper returns "" on success, or the reason it could not do its part, which becomes
        // the skip message.
        std::string missing = test::enterPrivateMountNamespace();
        if (missing.empty())
            missing = test::mountHere("qmel-test", state.EmulatorDir, "tmpfs", 0, "size=64k");
        if (!missing.empty())
            return {test::SkipMarker, missing};
        // The old file is made inside the child on the tmpfs that only the child's namespace sees,
        // so the results come back to the parent as fields.
        const std::string oldFile = state.EmulatorDir + "/QMel_DBoyPath.ini";
        if (FILE* out = std::fopen(oldFile.c_str(), "wb")) {
            std::fputs("old bytes", out);
            std::fclose(out);
        }
        const std::string message = save(state, window);
        std::string names;
        // The names are joined with ";" so the listing fits in one field.
        for (const auto& name : listNames(state.EmulatorDir))
            names += name + ";";
        return {message, readBytes(oldFile), names};
    });
    ASSERT_TRUE(result.exitedCleanly) << result.fields.at(0);
    if (result.fields.at(0) == test::SkipMarker)
        GTEST_SKIP() << result.fields.at(1);
    // The save fails, the old path file keeps its bytes, and no roms file or other file is left
    // beside it.
    EXPECT_EQ(result.fields, (Names{"Stream write error", "old bytes", "QMel_DBoyPath.ini;"}));
}

TEST_F(SettingsSave, EmptyEmulatorDirWritesAtTheRoot)
{
    // The root is the temporary directory: the save runs in a child that
    // changed its root there, so the real root is never touched.
    const std::string emulatorDirs[] = {"", "/"};
    for (const auto& emulatorDir : emulatorDirs) {
        SCOPED_TRACE(emulatorDir);
        // Each case gets a fresh root, so no file from the case before counts.
        TempDir root;
        state.EmulatorDir = emulatorDir;
        window.memo1 = "";
        window.memo2 = "/roms";
        const auto result = test::runInChild([&]() -> std::vector<std::string> {
            // chroot needs the privilege named in the skip message; chdir("/") moves the working
            // directory into the new root.
            if (chroot(root.path().c_str()) != 0 || chdir("/") != 0)
                return {test::SkipMarker, "cannot change the root directory (needs CAP_SYS_CHROOT)"};
            const std::string message = save(state, window);
            // The names are sent back because state changes in the child never reach the parent's
            // state.
            return {message, state.PathFileName, state.RomsFileName};
        });
        ASSERT_TRUE(result.exitedCleanly) << result.fields.at(0);
        if (result.fields.at(0) == test::SkipMarker)
            GTEST_SKIP() << result.fields.at(1);
        // "" gives "/QMel_DBoyPath.ini" and "/" gives "//QMel_DBoyPath.ini"; both land in the
        // root, which is the temporary directory.
        EXPECT_EQ(result.fields,
                  (Names{"", emulatorDir + "/QMel_DBoyPath.ini", emulatorDir + "/Qmel_DBoyRoms.ini"}));
        EXPECT_EQ(listNames(root.path()), (Names{"QMel_DBoyPath.ini", "Qmel_DBoyRoms.ini"}));
        // The empty first memo still creates a file, with no bytes.
        EXPECT_EQ(readBytes(root / "QMel_DBoyPath.ini"), "");
        EXPECT_EQ(readBytes(root / "Qmel_DBoyRoms.ini"), "/roms");
    }
}

// Load and save together, as in one run of the program.
class SettingsRun : public testing::Test {
protected:
    // One run started in startup: the load, then the save. Returns the save's failure.
    std::string run(const std::string& startupDirectory)
    {
        // The load runs with the startup directory as the working directory, where these tests put
        // the settings files.
        test::ScopedCurrentDirectory inStartup(startupDirectory);
        FakeWindow window(systemPlatform());
        // The state is reset so each run starts like a fresh program; memo2 is copied out below
        // before the window goes out of scope.
        state = {};
        // Qualified because inside a class derived from testing::Test the plain name Test would
        // find that base class, not this function.
        qmel::Test(state, window, systemPlatform());
        memo2 = window.memo2;
        return save(state, window);
    }

    TempDir startup;
    LauncherState state;
    std::string memo2;
};

TEST_F(SettingsRun, WhatTheLoadReadTheSaveWritesBackUnchanged)
{
    // Bytes that are not UTF-8 and quotes in the directory name check that load and save pass
    // names through byte for byte.
    const std::string romsDirectory = startup / "roms \xff\xfe \"dir\"";
    startup.makeDirectory("roms \xff\xfe \"dir\"");
    startup.write("QMel_DBoyPath.ini", startup.path());
    // The roms file uses the case variant "QMel_DBoyRoms.ini", so the save must rewrite that file
    // rather than add "Qmel_DBoyRoms.ini".
    startup.write("QMel_DBoyRoms.ini", romsDirectory);
    EXPECT_EQ(run(startup.path()), "");
    EXPECT_EQ(memo2, romsDirectory);
    EXPECT_EQ(listNames(startup.path()), (Names{"QMel_DBoyPath.ini", "QMel_DBoyRoms.ini", "roms \xff\xfe \"dir\""}));
    EXPECT_EQ(readBytes(startup / "QMel_DBoyPath.ini"), startup.path());
    EXPECT_EQ(readBytes(startup / "QMel_DBoyRoms.ini"), romsDirectory);
}

TEST_F(SettingsRun, FirstRunCreatesBothFilesInTheStartupDirectory)
{
    // With no files, the load takes the startup directory as the emulator directory and leaves the
    // roms memo empty, and those are what the save writes.
    EXPECT_EQ(run(startup.path()), "");
    EXPECT_EQ(readBytes(startup / "QMel_DBoyPath.ini"), startup.path());
    EXPECT_EQ(readBytes(startup / "Qmel_DBoyRoms.ini"), "");
    // The next run reads what this one wrote.
    EXPECT_EQ(run(startup.path()), "");
    EXPECT_EQ(state.EmulatorDir, startup.path());
}

TEST_F(SettingsRun, LfOnlyPathFileIsWrittenBackWithCrLf)
{
    // A directory whose name holds the line break, so that the save succeeds.
    startup.makeDirectory("a\r\nb");
    // The load turns the lone LF into CR LF, so the emulator directory becomes "a\r\nb", which
    // exists.
    startup.write("QMel_DBoyPath.ini", startup / "a\nb");
    EXPECT_EQ(run(startup.path()), "");
    EXPECT_EQ(state.EmulatorDir, startup / "a\r\nb");
    // The save writes into that directory, with the path in CR LF form, while the startup's own
    // path file keeps its LF text.
    EXPECT_EQ(readBytes(startup / "a\r\nb/QMel_DBoyPath.ini"), startup / "a\r\nb");
    EXPECT_EQ(readBytes(startup / "QMel_DBoyPath.ini"), startup / "a\nb");
}

TEST_F(SettingsRun, PathFileEndingWithALineBreakMakesEverySaveFail)
{
    startup.write("QMel_DBoyPath.ini", startup.path() + "\n");
    // The trailing "\n" is read as "\r\n", naming a directory that does not exist, so the path
    // file cannot be created.
    const std::string expected = "Cannot create file " + startup.path() + "\r\n/QMel_DBoyPath.ini";
    EXPECT_EQ(run(startup.path()), expected);
    // A second save with a new, empty window fails the same way, since the state keeps that
    // emulator directory.
    FakeWindow window(systemPlatform());
    EXPECT_EQ(save(state, window), expected);
    // Neither failing save left any new file.
    EXPECT_EQ(listNames(startup.path()), (Names{"QMel_DBoyPath.ini"}));
}

TEST_F(SettingsRun, PathFileDatedBefore1980IsIgnoredAndOverwritten)
{
    startup.write("QMel_DBoyPath.ini", "/old/emu");
    // tm_year counts from 1900 and tm_mon from 0; tm_isdst -1 lets mktime work out daylight saving
    // for that local time.
    std::tm local{};
    local.tm_year = 79;
    local.tm_mon = 11;
    local.tm_mday = 31;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    // The same time is used for both the access and the modification time.
    const timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (startup / "QMel_DBoyPath.ini").c_str(), times, 0), 0);
    // The old file is ignored, so the load falls back to the startup directory, and the save
    // replaces "/old/emu" with it.
    EXPECT_EQ(run(startup.path()), "");
    EXPECT_EQ(state.EmulatorDir, startup.path());
    EXPECT_EQ(readBytes(startup / "QMel_DBoyPath.ini"), startup.path());
}

TEST_F(SettingsRun, DirectoryNamedLikeThePathFileMakesTheSaveFail)
{
    // The load falls back to the startup directory; the save then fails on the same name and
    // creates no roms file.
    startup.makeDirectory("QMel_DBoyPath.ini");
    EXPECT_EQ(run(startup.path()), "Cannot create file " + startup / "QMel_DBoyPath.ini");
    EXPECT_EQ(state.EmulatorDir, startup.path());
    EXPECT_EQ(listNames(startup.path()), (Names{"QMel_DBoyPath.ini"}));
}

}  // namespace
}  // namespace qmel
