// What only a user without rights meets: denied access, read-only settings
// files, and files the user may write in directories the user may not. CI
// runs as root, so the checks run in a child that drops to the user "nobody".

#include "platform/posix/PosixPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qmel {
namespace {

using test::listNames;
using test::readBytes;
using test::TempDir;

struct Check {
    const char* what;
    std::function<bool(PosixPlatform&)> holds;
};

// Runs the checks in a child without privileges; the index of the first
// failing check, or -1 when all hold. The child's exit code carries it.
int firstFailingCheckAsNobody(const std::vector<Check>& checks)
{
    const pid_t child = fork();
    if (child < 0)
        return -2;
    if (child == 0) {
        if (geteuid() == 0) {
            const uid_t nobody = 65534;
            if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
                _exit(254);
        }
        PosixPlatform platform;
        for (std::size_t i = 0; i < checks.size(); ++i) {
            if (!checks[i].holds(platform))
                _exit(static_cast<int>(i));
        }
        _exit(255);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 254)
        return -2;
    return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

TEST(Permissions, DeniedAccessGivesTheRightFailures)
{
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);  // let "nobody" in
    dir.makeDirectory("locked");
    ASSERT_EQ(chmod((dir / "locked").c_str(), 0), 0);
    dir.makeDirectory("readonly");
    dir.write("readonly/settings.ini", "old");
    ASSERT_EQ(chmod((dir / "readonly/settings.ini").c_str(), 0666), 0);
    dir.write("secret.ini", "secret");
    ASSERT_EQ(chmod((dir / "secret.ini").c_str(), 0600), 0);

    const std::vector<Check> checks = {
        {"changeDirectory into a locked directory gives EACCES",
         [&](PosixPlatform& p) { return p.changeDirectory(dir / "locked") == EACCES; }},
        {"listDirectory of a locked directory gives EACCES",
         [&](PosixPlatform& p) {
             DirectoryEntries entries;
             return p.listDirectory(dir / "locked", entries) == EACCES;
         }},
        {"readFile of an unreadable file cannot open",
         [&](PosixPlatform& p) {
             std::string bytes;
             return p.readFile(dir / "secret.ini", 1024, bytes) == ReadStatus::CannotOpen;
         }},
        {"replaceFile of a new file in a read-only directory cannot create",
         [&](PosixPlatform& p) {
             return p.replaceFile(dir / "readonly/new.ini", "new") == WriteStatus::CannotCreate;
         }},
        {"resolveName cannot look into a locked directory",
         [&](PosixPlatform& p) { return p.resolveName(dir / "locked/X.INI") == dir / "locked/X.INI"; }},
    };
    const int failing = firstFailingCheckAsNobody(checks);
    ASSERT_NE(failing, -2) << "could not run a child as an unprivileged user";
    EXPECT_EQ(failing, -1) << checks[static_cast<std::size_t>(std::max(failing, 0))].what;

    EXPECT_EQ(readBytes(dir / "readonly/settings.ini"), "old");
    EXPECT_EQ(listNames(dir / "readonly"), std::vector<std::string>{"settings.ini"});
}

struct FileFacts {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    ino_t inode = 0;
};

FileFacts factsOf(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return {};
    return {st.st_uid, st.st_gid, st.st_mode & 07777, st.st_ino};
}

void giveToNobody(const std::string& path, mode_t mode)
{
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0) << path;
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

// A file the user may not write stays as it is, even in a directory the user
// may write, where a rename could replace it.
TEST(Permissions, AReadOnlyFileIsNeverReplaced)
{
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    dir.makeDirectory("settings");
    dir.write("settings/QMel_DBoyPath.ini", "/old/emulator");
    dir.write("settings/QMel_DBoyRoms.ini", "/old/roms");  // read as a case variant
    giveToNobody(dir / "settings", 0755);
    giveToNobody(dir / "settings/QMel_DBoyPath.ini", 0444);
    giveToNobody(dir / "settings/QMel_DBoyRoms.ini", 0444);
    const FileFacts before = factsOf(dir / "settings/QMel_DBoyPath.ini");

    const std::vector<Check> checks = {
        {"a read-only file cannot be created",
         [&](PosixPlatform& p) {
             return p.replaceFile(dir / "settings/QMel_DBoyPath.ini", "new") == WriteStatus::CannotCreate;
         }},
        {"a read-only case variant cannot be created",
         [&](PosixPlatform& p) {
             return p.replaceFile(dir / "settings/Qmel_DBoyRoms.ini", "new") == WriteStatus::CannotCreate;
         }},
    };
    const int failing = firstFailingCheckAsNobody(checks);
    ASSERT_NE(failing, -2) << "could not run a child as an unprivileged user";
    EXPECT_EQ(failing, -1) << checks[static_cast<std::size_t>(std::max(failing, 0))].what;

    EXPECT_EQ(readBytes(dir / "settings/QMel_DBoyPath.ini"), "/old/emulator");
    EXPECT_EQ(readBytes(dir / "settings/QMel_DBoyRoms.ini"), "/old/roms");
    EXPECT_EQ(listNames(dir / "settings"), (std::vector<std::string>{"QMel_DBoyPath.ini", "QMel_DBoyRoms.ini"}));
    const FileFacts after = factsOf(dir / "settings/QMel_DBoyPath.ini");
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.group, before.group);
    EXPECT_EQ(after.mode, 0444u);
}

// Where no copy can take the file's place, the file itself is written.
TEST(Permissions, AWritableFileIsWrittenInPlaceWhereNoCopyCanReplaceIt)
{
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    // The user's own files in a directory only root may write.
    dir.makeDirectory("locked");
    dir.write("locked/longer.ini", "old");
    dir.write("locked/shorter.ini", "old content that is long");
    giveToNobody(dir / "locked/longer.ini", 0640);
    giveToNobody(dir / "locked/shorter.ini", 0600);
    // Root's file that the user may write, in the user's directory: a copy
    // made by the user would change its owner.
    dir.makeDirectory("open");
    dir.write("open/shared.ini", "old shared");
    giveToNobody(dir / "open", 0755);
    ASSERT_EQ(chmod((dir / "open/shared.ini").c_str(), 0666), 0);
    const FileFacts longer = factsOf(dir / "locked/longer.ini");
    const FileFacts shorter = factsOf(dir / "locked/shorter.ini");
    const FileFacts shared = factsOf(dir / "open/shared.ini");

    const std::vector<Check> checks = {
        {"a longer text is written in place",
         [&](PosixPlatform& p) {
             return p.replaceFile(dir / "locked/longer.ini", "new and longer") == WriteStatus::Ok;
         }},
        {"a shorter text is written in place and the rest cut off",
         [&](PosixPlatform& p) { return p.replaceFile(dir / "locked/shorter.ini", "new") == WriteStatus::Ok; }},
        {"another user's writable file is written in place",
         [&](PosixPlatform& p) { return p.replaceFile(dir / "open/shared.ini", "new shared") == WriteStatus::Ok; }},
    };
    const int failing = firstFailingCheckAsNobody(checks);
    ASSERT_NE(failing, -2) << "could not run a child as an unprivileged user";
    EXPECT_EQ(failing, -1) << checks[static_cast<std::size_t>(std::max(failing, 0))].what;

    EXPECT_EQ(readBytes(dir / "locked/longer.ini"), "new and longer");
    EXPECT_EQ(readBytes(dir / "locked/shorter.ini"), "new");
    EXPECT_EQ(readBytes(dir / "open/shared.ini"), "new shared");
    EXPECT_EQ(listNames(dir / "locked"), (std::vector<std::string>{"longer.ini", "shorter.ini"}));
    EXPECT_EQ(listNames(dir / "open"), (std::vector<std::string>{"shared.ini"}));
    for (const auto& [path, before] : {std::pair{dir / "locked/longer.ini", longer},
                                       std::pair{dir / "locked/shorter.ini", shorter},
                                       std::pair{dir / "open/shared.ini", shared}}) {
        const FileFacts after = factsOf(path);
        EXPECT_EQ(after.inode, before.inode) << path;
        EXPECT_EQ(after.owner, before.owner) << path;
        EXPECT_EQ(after.group, before.group) << path;
        EXPECT_EQ(after.mode, before.mode) << path;
    }
}

// Another user hard-links a file of the user's under the settings file's name
// (where protected_hardlinks=0 allows it; here root makes the link) in a
// folder where no copy of it can take its place: the save must not write
// through the link into the user's file.
TEST(Permissions, AFileWithASecondLinkIsNeverWrittenInPlace)
{
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const uid_t attacker = 65533;
    dir.makeDirectory("home");
    dir.write("home/secret", "the user's own");
    giveToNobody(dir / "home", 0755);
    giveToNobody(dir / "home/secret", 0600);
    dir.write("home/grouped", "the user's own");
    giveToNobody(dir / "home/grouped", 0600);
    ASSERT_EQ(chown((dir / "home/grouped").c_str(), 65534, 0), 0);  // a group the user is not in
    // The attacker's folder, which the user may not write; and a shared one.
    dir.makeDirectory("theirs");
    ASSERT_EQ(chown((dir / "theirs").c_str(), attacker, attacker), 0);
    dir.makeDirectory("shared");
    ASSERT_EQ(chmod((dir / "shared").c_str(), 01777), 0);
    ASSERT_EQ(link((dir / "home/secret").c_str(), (dir / "theirs/QMel_DBoyPath.ini").c_str()), 0);
    ASSERT_EQ(link((dir / "home/grouped").c_str(), (dir / "shared/QMel_DBoyPath.ini").c_str()), 0);

    const std::vector<Check> checks = {
        {"a link in a folder the user may not write cannot be created",
         [&](PosixPlatform& p) {
             return p.replaceFile(dir / "theirs/QMel_DBoyPath.ini", "/emulator") == WriteStatus::CannotCreate;
         }},
        {"a link whose copy cannot get the file's group cannot be created",
         [&](PosixPlatform& p) {
             return p.replaceFile(dir / "shared/QMel_DBoyPath.ini", "/emulator") == WriteStatus::CannotCreate;
         }},
    };
    const int failing = firstFailingCheckAsNobody(checks);
    ASSERT_NE(failing, -2) << "could not run a child as an unprivileged user";
    EXPECT_EQ(failing, -1) << checks[static_cast<std::size_t>(std::max(failing, 0))].what;
    EXPECT_EQ(readBytes(dir / "home/secret"), "the user's own");
    EXPECT_EQ(readBytes(dir / "home/grouped"), "the user's own");
    EXPECT_EQ(listNames(dir / "shared"), std::vector<std::string>{"QMel_DBoyPath.ini"});
}

TEST(Permissions, AShortWriteInPlaceIsAStreamWriteError)
{
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    dir.makeDirectory("locked");
    dir.write("locked/settings.ini", "old");
    giveToNobody(dir / "locked/settings.ini", 0644);

    const std::vector<Check> checks = {
        {"a write beyond the file-size limit is short",
         [&](PosixPlatform& p) {
             // The limit makes the write fail as on a full disk.
             signal(SIGXFSZ, SIG_IGN);
             rlimit limit;
             getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = 100;
             return setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
                    p.replaceFile(dir / "locked/settings.ini", std::string(1000, 'x')) == WriteStatus::ShortWrite;
         }},
    };
    const int failing = firstFailingCheckAsNobody(checks);
    ASSERT_NE(failing, -2) << "could not run a child as an unprivileged user";
    EXPECT_EQ(failing, -1) << checks[static_cast<std::size_t>(std::max(failing, 0))].what;
    EXPECT_EQ(listNames(dir / "locked"), std::vector<std::string>{"settings.ini"});
}

}  // namespace
}  // namespace qmel
