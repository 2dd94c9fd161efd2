// Current directory, listing, existence tests and name resolution on real trees.

#include "platform/posix/PosixPlatform.h"
#include "platform/posix/MountTable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace qmel {
namespace {

using test::ScopedCurrentDirectory;
using test::TempDir;

// Fails the current test, naming the link, when it cannot be made; the target is stored as given,
// so a relative target resolves against the link's own directory.
void makeLink(const std::string& target, const std::string& link)
{
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0) << link;
}

void makeFifo(const std::string& path)
{
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
}

TEST(ListDirectory, ReportsEveryKindOfEntryWithRawNames)
{
    TempDir dir;
    // Names with non-UTF-8 bytes, a newline, quotes, a leading dash and glob characters; the
    // expected rows below hold the same raw bytes, so none may be altered or escaped.
    for (const char* name : {"caf\xE9.gb", "line\nbreak.gb", "say \"hi\".gb", "it's.gb", "-dash.gb", "*", "?",
                             ".hidden.gb"})
        dir.write(name, "x");
    dir.makeDirectory("sub");
    dir.makeDirectory(".hiddenDir");
    makeLink("sub", dir / "toSub");
    makeLink("caf\xE9.gb", dir / "toFile");
    makeLink("nowhere", dir / "broken");
    makeLink("loop", dir / "loop");
    makeFifo(dir / "pipe");

    PosixPlatform platform;
    DirectoryEntries entries;
    // A leftover entry before the call; it is absent from the result, so listDirectory replaces
    // what the container held instead of appending.
    entries.push_back({"stale"});
    ASSERT_EQ(platform.listDirectory(dir.path(), entries), 0);

    using Row = std::tuple<std::string, bool, bool, bool>;  // name, directory, hidden, system
    std::vector<Row> rows;
    for (const DirectoryEntry e : entries)
        rows.emplace_back(std::string(e.name), e.directory, e.hidden, e.system);
    // Listing order is not fixed, so both sides are sorted before comparing.
    std::sort(rows.begin(), rows.end());
    // Links are followed: toSub lists as a directory and toFile as a file, while a broken link, a
    // link to itself and a fifo list as system entries; only names starting with a dot are hidden.
    std::vector<Row> expected = {
        {"*", false, false, false},
        {"-dash.gb", false, false, false},
        {".hidden.gb", false, true, false},
        {".hiddenDir", true, true, false},
        {"?", false, false, false},
        {"broken", false, false, true},
        {"caf\xE9.gb", false, false, false},
        {"it's.gb", false, false, false},
        {"line\nbreak.gb", false, false, false},
        {"loop", false, false, true},
        {"pipe", false, false, true},
        {"say \"hi\".gb", false, false, false},
        {"sub", true, false, false},
        {"toFile", false, false, false},
        {"toSub", true, false, false},
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
}

TEST(ListDirectory, FailuresGiveTheErrorCode)
{
    TempDir dir;
    dir.write("file", "x");
    PosixPlatform platform;
    DirectoryEntries entries;
    entries.push_back({"stale"});
    // On failure the errno value comes back and the container is left empty, without the stale
    // entry.
    EXPECT_EQ(platform.listDirectory(dir / "missing", entries), ENOENT);
    EXPECT_TRUE(entries.empty());
    entries.push_back({"stale"});
    EXPECT_EQ(platform.listDirectory(dir / "file", entries), ENOTDIR);
    EXPECT_TRUE(entries.empty());
}

TEST(ListDirectory, ListsAManyThousandEntryDirectory)
{
    TempDir dir;
    // Every one of the 20000 names is compared below, so a name cut short or run into its
    // neighbour in the shared block would show up.
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        const int fd = open((dir / ("rom" + std::to_string(i) + ".gb")).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    PosixPlatform platform;
    DirectoryEntries entries;
    ASSERT_EQ(platform.listDirectory(dir.path(), entries), 0);
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(count));
    EXPECT_TRUE(std::none_of(entries.begin(), entries.end(),
                             [](const DirectoryEntry& e) { return e.directory || e.system || e.hidden; }));
    // Every name once, each read whole out of the one block.
    std::vector<std::string> names;
    for (const DirectoryEntry e : entries)
        names.emplace_back(e.name);
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i)
        expected.push_back("rom" + std::to_string(i) + ".gb");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// Noon on 15 June of the year in local time, with tm_isdst at -1 so mktime decides daylight
// saving; the instant lies far from either end of the year.
timespec localMidYear(int year)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = 5;
    local.tm_mday = 15;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    return timespec{std::mktime(&local), 0};
}

void setModificationTime(const std::string& path, int year)
{
    const timespec times[2] = {localMidYear(year), localMidYear(year)};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST(FileExists, OnlyRegularFilesOfTheDosDateRange)
{
    TempDir dir;
    dir.write("regular", "x");
    dir.makeDirectory("dir");
    makeFifo(dir / "fifo");
    makeLink("nowhere", dir / "dangling");
    makeLink("regular", dir / "linkToFile");
    makeLink("dir", dir / "linkToDir");
    // 1979 and 2108 fall just outside the years expected to count and 1980 and 2107 just inside,
    // so each edge is checked from both sides.
    for (int year : {1979, 1980, 2107, 2108}) {
        dir.write("year" + std::to_string(year), "x");
        setModificationTime(dir / ("year" + std::to_string(year)), year);
    }

    // Only regular files count, reached directly or through a link; a directory, a fifo, a
    // dangling link, a date outside the range or a missing name gives false.
    const std::pair<std::string, bool> cases[] = {
        {"regular", true},  {"dir", false},      {"fifo", false},     {"dangling", false},
        {"linkToFile", true}, {"linkToDir", false}, {"year1979", false}, {"year1980", true},
        {"year2107", true}, {"year2108", false}, {"missing", false},
    };
    PosixPlatform platform;
    for (const auto& [name, exists] : cases)
        EXPECT_EQ(platform.fileExists(dir / name), exists) << name;
    // isDirectory follows links too: a link to a directory is a directory, a link to a file is
    // not.
    EXPECT_TRUE(platform.isDirectory(dir / "linkToDir"));
    EXPECT_FALSE(platform.isDirectory(dir / "linkToFile"));
}

TEST(ResolveName, FindsACaseVariantInTheSameDirectory)
{
    TempDir dir;
    dir.write("Qmel_DBoyRoms.ini", "x");
    dir.write("several/ROMS.INI", "x");
    dir.write("several/roms.ini", "x");
    dir.write("several/Roms.ini", "x");
    dir.write("caf\xE9.ini", "x");
    makeLink("nowhere", dir / "dangling.ini");

    // A variant differing in letter case is used only when the exact name is missing, as
    // several/roms.ini keeps its own name among three variants; a dangling link still matches,
    // bytes above ASCII are not folded, so caf\xC9 finds nothing, and a name with no match, or
    // under a missing directory, comes back as asked.
    const std::pair<std::string, std::string> cases[] = {
        {"Qmel_DBoyRoms.ini", "Qmel_DBoyRoms.ini"},
        {"QMel_DBoyRoms.ini", "Qmel_DBoyRoms.ini"},
        {"several/rOmS.iNi", "several/ROMS.INI"},
        {"several/roms.ini", "several/roms.ini"},
        {"CAF\xE9.INI", "caf\xE9.ini"},
        {"caf\xC9.ini", "caf\xC9.ini"},
        {"DANGLING.INI", "dangling.ini"},
        {"nothing.ini", "nothing.ini"},
        {"missing/roms.ini", "missing/roms.ini"},
    };
    PosixPlatform platform;
    for (const auto& [asked, found] : cases)
        EXPECT_EQ(platform.resolveName(dir / asked), dir / found) << asked;

    // A bare name is looked up in the current directory and stays bare.
    ScopedCurrentDirectory inside(dir.path());
    // A bare name is matched in the current directory and returned without any directory
    // prepended.
    EXPECT_EQ(platform.resolveName("QMEL_DBOYROMS.INI"), "Qmel_DBoyRoms.ini");
    EXPECT_EQ(platform.resolveName("nothing.ini"), "nothing.ini");
}

TEST(CurrentDirectory, ChangeReportsErrorsAndKeepsTheOldDirectory)
{
    TempDir dir;
    dir.makeDirectory("a b/c");
    dir.write("file", "x");
    ScopedCurrentDirectory start(dir.path());
    PosixPlatform platform;

    // Each failure leaves the current directory where it was; an empty path gives ENOENT.
    const std::pair<std::string, int> cases[] = {
        {dir / "missing", ENOENT}, {dir / "file", ENOTDIR}, {dir / "file/below", ENOTDIR}, {"", ENOENT}};
    for (const auto& [path, error] : cases) {
        EXPECT_EQ(platform.changeDirectory(path), error) << path;
        EXPECT_EQ(platform.currentDirectory(), dir.path()) << path;
    }
    // A relative path containing a space resolves from the kept directory.
    EXPECT_EQ(platform.changeDirectory("a b/c"), 0);
    EXPECT_EQ(platform.currentDirectory(), dir / "a b/c");
}

TEST(CurrentDirectory, EnterVolumeReturnsToTheLastDirectoryOrTheRoot)
{
    TempDir dir;
    dir.makeDirectory("roms/gb");
    ScopedCurrentDirectory start(dir.path());
    PosixPlatform platform;
    // pathIsWithin confirms the temporary tree lies on the volume whose root is used below.
    const std::string root = platform.volumeRootOf(dir.path());
    ASSERT_TRUE(pathIsWithin(dir.path(), root));

    EXPECT_EQ(platform.enterVolume(root), 0);
    EXPECT_EQ(platform.currentDirectory(), root) << "nothing remembered yet";

    // Only visits made through changeDirectory are remembered; the last is roms/gb, and the plain
    // chdir to "/" after it does not replace it.
    ASSERT_EQ(platform.changeDirectory(dir / "roms/gb"), 0);
    ASSERT_EQ(platform.changeDirectory(dir.path()), 0);
    ASSERT_EQ(platform.changeDirectory(dir / "roms/gb"), 0);
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_EQ(platform.enterVolume(root), 0);
    EXPECT_EQ(platform.currentDirectory(), dir / "roms/gb");

    // The remembered directory has gone: the root, and no error.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    // The process left roms/gb just before, so the directory being removed is not the current one.
    ASSERT_EQ(rmdir((dir / "roms/gb").c_str()), 0);
    EXPECT_EQ(platform.enterVolume(root), 0);
    EXPECT_EQ(platform.currentDirectory(), root);

    // A volume root that does not exist gives ENOENT.
    EXPECT_EQ(platform.enterVolume(dir / "no such volume"), ENOENT);
}

TEST(CurrentDirectory, ReadsPathsLongerThanPathMax)
{
    TempDir dir;
    ScopedCurrentDirectory start(dir.path());
    // Twenty-five 200-byte names add 25 × 201 = 5025 bytes to the temporary path; each mkdir and
    // chdir passes a single relative component, so no call receives the whole long path.
    const std::string component(200, 'd');
    std::string expected = dir.path();
    const int depth = 25;  // about 5,000 bytes
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(mkdir(component.c_str(), 0755), 0);
        ASSERT_EQ(chdir(component.c_str()), 0);
        expected += "/" + component;
    }
    PosixPlatform platform;
    const std::string current = platform.currentDirectory();
    // Too deep for a path-based removal: climb out removing each level.
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(chdir(".."), 0);
        ASSERT_EQ(rmdir(component.c_str()), 0);
    }
    // Checked only after the tree is removed, so a failed assertion leaves no deep tree behind;
    // 4096 is PATH_MAX on Linux.
    EXPECT_GT(current.size(), 4096u);
    EXPECT_EQ(current, expected);
}

TEST(Volumes, ThisMachineHoldsEveryDirectoryInAShownVolume)
{
    TempDir dir;
    PosixPlatform platform;
    const std::vector<Volume> volumes = platform.volumes();
    ASSERT_FALSE(volumes.empty());
    // The first volume listed is the file system root.
    EXPECT_EQ(volumes.front().root, "/");
    EXPECT_EQ(platform.volumeRootOf("/"), "/");
    const std::string root = platform.volumeRootOf(dir.path());
    EXPECT_TRUE(pathIsWithin(dir.path(), root));
    EXPECT_TRUE(std::any_of(volumes.begin(), volumes.end(), [&](const Volume& v) { return v.root == root; }))
        << root;
    // /proc/self is inside /proc, usually a mount of its own, yet its volume root is expected to
    // be "/".
    EXPECT_EQ(platform.volumeRootOf("/proc/self"), "/");
}

TEST(ErrorCodeForUser, MapsErrnoOntoTheUsersTable)
{
    // EMFILE and ENFILE share one code, as do EACCES and EPERM; EIO, ELOOP and ENAMETOOLONG have
    // no mapping and pass through unchanged.
    const std::pair<int, int> cases[] = {
        {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4}, {EACCES, 5},
        {EPERM, 5},  {ENOMEDIUM, 21}, {EIO, EIO}, {ELOOP, ELOOP}, {ENAMETOOLONG, ENAMETOOLONG},
    };
    for (const auto& [osError, userCode] : cases)
        EXPECT_EQ(errorCodeForUser(osError), userCode) << osError;
}

}  // namespace
}  // namespace qmel
