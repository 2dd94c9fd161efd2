/*
 * The POSIX side of TempDir and the file helpers. Paths pass through unchanged, and onPlatform
 * always picks the POSIX value. A TempDir is made by mkdtemp under the system temporary directory
 * and then canonicalised. Its destructor first restores owner permissions on each directory so
 * that remove_all can descend into the tree and delete it. Errors in the destructor are ignored,
 * while the other helpers throw or return false.
 */
#include "support/TempDir.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace qmel::test {

namespace fs = std::filesystem;

int onPlatform(int posix, int windows)
{
    (void)windows;
    return posix;
}

std::string onPlatform(const std::string& posix, const std::string& windows)
{
    (void)windows;
    return posix;
}

std::string native(const std::string& posixPath)
{
    return posixPath;
}

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "qmel-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, which is why the call receives the writable
    // pattern.data().
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    // Resolve /tmp links so paths compare equal to what getcwd() reports.
    path_ = fs::canonical(pattern).string();
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // Make everything writable again: tests may have taken permissions away.
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // Symlinks are excluded because is_directory follows them, and permissions outside the
        // tree would otherwise be changed.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    // The top directory is handled separately, because the iterator lists only what lies below it.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& bytes) const
{
    const fs::path target = *this / name;
    fs::create_directories(target.parent_path());
    // trunc replaces any earlier content. A failure to open and a failure to write both show in
    // out's state.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + target.string());
}

void TempDir::makeDirectory(const std::string& name) const
{
    fs::create_directories(*this / name);
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool pathExists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> listNames(const std::string& directory)
{
    std::vector<std::string> names;
    // Throws filesystem_error when the directory cannot be listed.
    for (const auto& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::string& directory)
{
    char buffer[PATH_MAX];
    // When getcwd fails, previous_ stays empty and the destructor does not move back.
    if (getcwd(buffer, sizeof buffer))
        previous_ = buffer;
    if (chdir(directory.c_str()) != 0)
        throw std::runtime_error("cannot enter " + directory);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory()
{
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) {
        // Nothing sensible to do in a destructor; the next test sets its own.
    }
}

}  // namespace qmel::test
