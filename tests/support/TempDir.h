#pragma once

// A real temporary directory for one test, removed with everything in it.
// Paths are the platform's own (native()), bytes passed to the OS unchanged.

#include <string>
#include <vector>

namespace qmel::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path(), the platform's separator and name, each "/" in name written
    // as that separator: tree / "games/gb" is games\gb below it on Windows.
    std::string operator/(const std::string& name) const;

    // Writes a file below the directory (creating parent directories).
    void write(const std::string& name, const std::string& bytes) const;
    void makeDirectory(const std::string& name) const;

private:
    std::string path_;
};

// A path written the POSIX way in the platform's syntax: unchanged on POSIX;
// on Windows every "/" becomes "\" and a leading "/" is the root of drive C:
// ("/games/gb" gives "C:\games\gb"), so one table of cases serves both.
std::string native(const std::string& posixPath);
// The value for the platform the test runs on, where the OS's answers
// differ (error codes, chiefly).
int onPlatform(int posix, int windows);
std::string onPlatform(const std::string& posix, const std::string& windows);
// Only every "/" written as the platform's separator, nothing added.
std::string withPlatformSeparators(std::string path);

// Whole content of a file; throws std::runtime_error when it cannot be read.
std::string readBytes(const std::string& path);
bool pathExists(const std::string& path);  // lstat succeeds
// Names in a directory, sorted, without "." and "..".
std::vector<std::string> listNames(const std::string& directory);

// Changes the current directory for a scope and restores it afterwards.
class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const std::string& directory);
    ~ScopedCurrentDirectory();

private:
    std::string previous_;
};

}  // namespace qmel::test
