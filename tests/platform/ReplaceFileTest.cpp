/*
 * Tests PosixPlatform::replaceFile, which puts a whole byte string at a path and reports a
 * WriteStatus. The tests cover creating a file under a umask, keeping the old file's permission
 * bits, and writing through symbolic links, including dangling ones. They also cover choosing
 * among case variants of a name, refusals that must leave the directory as it was, a short write
 * under a file-size limit, and a bind-mounted file. Each test works in its own TempDir and checks
 * the directory listing as well as the bytes, so no leftover temporary file can go unnoticed.
 */
#include "platform/posix/PosixPlatform.h"
#include "support/ChildProcess.h"
#include "support/MountNamespace.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qmel {
namespace {

using test::listNames;
using test::readBytes;
using test::TempDir;

// The explicit length keeps the embedded NUL and the bytes after it, which a constructor taking
// only the literal would drop at the first NUL.
const std::string newBytes("new\0line\r\nend\xE9\xFF", 16);

mode_t modeOf(const std::string& path)
{
    struct stat st;
    // Masks to 07777, so setuid, setgid and sticky bits count but the file type does not. A failed
    // stat gives 0, which never equals an expected mode.
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// umask returns the mask it replaces, so the constructor stores that result and the destructor
// puts it back.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(umask(mask)) {}
    ~ScopedUmask() { umask(previous_); }

private:
    mode_t previous_;
};

TEST(ReplaceFile, CreatesANewFileWithExactBytes)
{
    TempDir dir;
    // Under mask 027, group write and all bits for others are cleared, so the expected 0640 shows
    // the umask was honoured for a new file.
    ScopedUmask mask(027);
    PosixPlatform platform;
    ASSERT_EQ(platform.replaceFile(dir / "QMel_DBoyPath.ini", newBytes), WriteStatus::Ok);
    EXPECT_EQ(readBytes(dir / "QMel_DBoyPath.ini"), newBytes);
    EXPECT_EQ(modeOf(dir / "QMel_DBoyPath.ini"), 0640u);
    // A single name means no temporary file was left beside the result.
    EXPECT_EQ(listNames(dir.path()), std::vector<std::string>{"QMel_DBoyPath.ini"});

    // Empty content must still create the file, not skip it.
    ASSERT_EQ(platform.replaceFile(dir / "empty.ini", ""), WriteStatus::Ok);
    EXPECT_EQ(readBytes(dir / "empty.ini"), "");
}

TEST(ReplaceFile, KeepsPermissionBitsOfTheOldFile)
{
    TempDir dir;
    dir.write("settings.ini", "old");
    // An unusual mode such as 0604 cannot coincide with the mode a new file would get.
    ASSERT_EQ(chmod((dir / "settings.ini").c_str(), 0604), 0);
    PosixPlatform platform;
    ASSERT_EQ(platform.replaceFile(dir / "settings.ini", newBytes), WriteStatus::Ok);
    EXPECT_EQ(readBytes(dir / "settings.ini"), newBytes);
    EXPECT_EQ(modeOf(dir / "settings.ini"), 0604u);
}

TEST(ReplaceFile, ReplacesTheTargetOfALinkAndKeepsTheLink)
{
    TempDir dir;
    dir.write("real/settings.ini", "old");
    ASSERT_EQ(symlink("real/settings.ini", (dir / "link.ini").c_str()), 0);
    ASSERT_EQ(symlink("real/created.ini", (dir / "dangling.ini").c_str()), 0);
    // A link to a case variant of its own name: the variant is the target, not a stale copy.
    dir.write("same/SETTINGS.INI", "old");
    ASSERT_EQ(symlink("SETTINGS.INI", (dir / "same/Settings.ini").c_str()), 0);
    PosixPlatform platform;

    ASSERT_EQ(platform.replaceFile(dir / "link.ini", newBytes), WriteStatus::Ok);
    // The dangling link's missing target is created, and the link itself is kept.
    ASSERT_EQ(platform.replaceFile(dir / "dangling.ini", "made"), WriteStatus::Ok);

    char text[256] = {};
    ASSERT_GT(readlink((dir / "link.ini").c_str(), text, sizeof text - 1), 0);
    EXPECT_STREQ(text, "real/settings.ini");
    EXPECT_EQ(readBytes(dir / "real/settings.ini"), newBytes);
    EXPECT_EQ(readBytes(dir / "real/created.ini"), "made");
    ASSERT_EQ(platform.replaceFile(dir / "same/Settings.ini", newBytes), WriteStatus::Ok);
    EXPECT_EQ(readBytes(dir / "same/Settings.ini"), newBytes);
    // Writing through Settings.ini must neither replace the link with a regular file nor remove
    // SETTINGS.INI.
    EXPECT_EQ(listNames(dir / "same"), (std::vector<std::string>{"SETTINGS.INI", "Settings.ini"}));

    EXPECT_EQ(listNames(dir.path()), (std::vector<std::string>{"dangling.ini", "link.ini", "real", "same"}));
    EXPECT_EQ(listNames(dir / "real"), (std::vector<std::string>{"created.ini", "settings.ini"}));
}

TEST(ReplaceFile, KeepsTheNameOfACaseVariantAndLeavesTheOthers)
{
    TempDir dir;
    dir.write("QMel_DBoyRoms.ini", "old one");
    dir.write("qmel_dboyroms.ini", "old two");
    dir.write("elsewhere/target.ini", "not ours");
    ASSERT_EQ(symlink("elsewhere/target.ini", (dir / "qmEL_DBOYROMS.INI").c_str()), 0);
    dir.makeDirectory("qmel_DBoyRoms.ini");
    dir.write("Qmel_DBoyRoms.ini.bak", "unrelated");
    PosixPlatform platform;

    ASSERT_EQ(platform.replaceFile(dir / "Qmel_DBoyRoms.ini", newBytes), WriteStatus::Ok);
    // The bytes land in QMel_DBoyRoms.ini, and no file with the requested spelling appears in the
    // listing below.
    EXPECT_EQ(readBytes(dir / "QMel_DBoyRoms.ini"), newBytes);
    // A save replaces the one file and removes nothing: the others may be
    // the user's notes, or another user's.
    EXPECT_EQ(listNames(dir.path()),
              (std::vector<std::string>{"QMel_DBoyRoms.ini", "Qmel_DBoyRoms.ini.bak", "elsewhere",
                                        "qmEL_DBOYROMS.INI", "qmel_DBoyRoms.ini", "qmel_dboyroms.ini"}));
    EXPECT_EQ(readBytes(dir / "qmel_dboyroms.ini"), "old two");
    EXPECT_EQ(readBytes(dir / "elsewhere/target.ini"), "not ours");
}

TEST(ReplaceFile, AFailedCreateLeavesEverythingAsItWas)
{
    TempDir dir;
    dir.write("old.ini", "old");
    dir.makeDirectory("dir.ini");
    ASSERT_EQ(mkfifo((dir / "pipe.ini").c_str(), 0600), 0);
    const std::vector<std::string> before = listNames(dir.path());

    // Each target must give CannotCreate, either because a refused object already holds the name
    // or because the parent path does not resolve to a directory.
    const std::string targets[] = {
        dir / "dir.ini",            // a directory of that name
        dir / "DIR.INI",            // ... found ignoring case
        dir / "pipe.ini",           // never replace a FIFO
        dir / "missing/x.ini",      // no such directory
        dir / "old.ini\n/x.ini",    // a directory name that ends with a line break
        dir / "old.ini/x.ini",      // a file where a directory should be
    };
    PosixPlatform platform;
    for (const std::string& target : targets)
        EXPECT_EQ(platform.replaceFile(target, newBytes), WriteStatus::CannotCreate) << target;
    // An unchanged listing shows that no temporary file survived any of the failures.
    EXPECT_EQ(listNames(dir.path()), before);
    EXPECT_EQ(readBytes(dir / "old.ini"), "old");
    EXPECT_TRUE(listNames(dir / "dir.ini").empty());
}

TEST(ReplaceFile, AShortWriteKeepsTheOldFile)
{
    TempDir dir;
    dir.write("settings.ini", "old content");
    const std::string target = dir / "settings.ini";

    // A file-size limit makes the write fail as on a full disk.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        // A 100-byte limit is well below the 1000 bytes written.
        limit.rlim_cur = 100;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(100);
        PosixPlatform platform;
        // The child passes the WriteStatus as its exit code, so the parent can compare it with
        // ShortWrite.
        _exit(static_cast<int>(platform.replaceFile(target, std::string(1000, 'x'))));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(WriteStatus::ShortWrite));
    EXPECT_EQ(readBytes(target), "old content");
    EXPECT_EQ(listNames(dir.path()), std::vector<std::string>{"settings.ini"});
}

// A file bind-mounted over another (containers do this with /etc/hosts)
// cannot be renamed over; its bytes are written where it is.
TEST(ReplaceFile, ABindMountedFileIsWrittenInPlace)
{
    TempDir dir;
    dir.write("source.ini", "old text");
    dir.write("mounted.ini", "covered");
    const auto result = test::runInChild([&]() -> std::vector<std::string> {
        std::string missing = test::enterPrivateMountNamespace();
        // An empty string means the namespace was entered. Otherwise it holds the reason, and the
        // test is skipped with that reason.
        if (missing.empty())
            missing = test::mountHere((dir / "source.ini").c_str(), dir / "mounted.ini", nullptr, MS_BIND, nullptr);
        if (!missing.empty())
            return {test::SkipMarker, missing};
        PosixPlatform platform;
        const WriteStatus status = platform.replaceFile(dir / "mounted.ini", "new");
        return {std::to_string(static_cast<int>(status)), readBytes(dir / "mounted.ini"),
                std::to_string(listNames(dir.path()).size())};
    });
    if (!result.fields.empty() && result.fields[0] == test::SkipMarker)
        GTEST_SKIP() << result.fields[1];
    ASSERT_TRUE(result.exitedCleanly) << result.fields.at(0);
    // A count of 2 names shows the write left no temporary file.
    EXPECT_EQ(result.fields, (std::vector<std::string>{std::to_string(static_cast<int>(WriteStatus::Ok)), "new", "2"}));
    // Inside the namespace, mounted.ini shows source.ini, so the bytes written there end up in
    // source.ini. Outside, mounted.ini still holds its own covered text.
    EXPECT_EQ(readBytes(dir / "source.ini"), "new");
    EXPECT_EQ(readBytes(dir / "mounted.ini"), "covered");
}

}  // namespace
}  // namespace qmel
