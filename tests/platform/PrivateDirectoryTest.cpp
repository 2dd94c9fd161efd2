// QMel's own folder lives where only the user can make it: another user who
// made a name in a folder everyone may write first (/tmp/qmel-<uid>, the
// old place) or who offers a state folder of theirs never takes it, and
// never keeps the user from having it. The user here is a second user of
// the test's own; the other user acts as themselves.

#include "platform/posix/PrivateDirectory.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace qmel {
namespace {

using test::TempDir;

constexpr uid_t user = 65532;
constexpr uid_t other = 65534;

struct Setting {
    const char* what;
    // The other user's doing, before the user's first start.
    std::function<bool(const TempDir&, const std::string& oldPlace)> theirs;
    const char* stateHome;  // below the test's directory; nullptr: unset, so ~/.local/state
    bool works;
};

TEST(PrivateDirectory, OnlyTheUserCanMakeIt)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two users";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    // The name QMel took when there was no runtime folder, where anyone may make it.
    const std::string oldPlace = "/tmp/qmel-" + std::to_string(user);
    const auto theirFolder = [](const std::string& path) { return mkdir(path.c_str(), 0777) == 0; };
    const Setting settings[] = {
        {"their folder in the old place", [&](const TempDir&, const std::string& old) { return theirFolder(old); },
         nullptr, true},
        {"their link in the old place to their folder",
         [&](const TempDir& d, const std::string& old) {
             return theirFolder(d / "shared/theirs") && symlink((d / "shared/theirs").c_str(), old.c_str()) == 0;
         },
         nullptr, true},
        {"their FIFO in the old place", [](const TempDir&, const std::string& old) { return mkfifo(old.c_str(), 0666) == 0; },
         nullptr, true},
        {"a state folder they made first", [&](const TempDir& d, const std::string&) { return theirFolder(d / "shared/state"); },
         "shared/state", false},
        {"a state folder everyone may write", [](const TempDir&, const std::string&) { return true; }, "shared", false},
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.what);
        dir.makeDirectory("shared");
        ASSERT_EQ(chmod((dir / "shared").c_str(), 01777), 0);
        dir.makeDirectory("home");
        ASSERT_EQ(chown((dir / "home").c_str(), user, user), 0);
        unlink(oldPlace.c_str());
        rmdir(oldPlace.c_str());
        ASSERT_TRUE(test::runAsUser(other, other, {}, [&] { return setting.theirs(dir, oldPlace); }));

        const std::string home = dir / "home";
        const std::string state = setting.stateHome ? dir / setting.stateHome : home + "/.local/state";
        const bool opened = test::runAsUser(user, user, {}, [&] {
            setenv("HOME", home.c_str(), 1);
            unsetenv("XDG_RUNTIME_DIR");
            if (setting.stateHome)
                setenv("XDG_STATE_HOME", state.c_str(), 1);
            else
                unsetenv("XDG_STATE_HOME");
            const PrivateDirectory made = openPrivateDirectory();
            struct stat st;
            const bool own = made.fd >= 0 && fstat(made.fd, &st) == 0 && st.st_uid == user &&
                             (st.st_mode & 07777) == 0700 && made.path == state + "/qmel";
            if (made.fd < 0)
                std::fprintf(stderr, "%s\n", made.failure.c_str());
            return own;
        });
        EXPECT_EQ(opened, setting.works);
        if (!setting.works) {
            EXPECT_FALSE(test::pathExists(state + "/qmel")) << "made in a folder others may write";
        }
        unlink(oldPlace.c_str());
        rmdir(oldPlace.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(dir / "shared", ignored);
        std::filesystem::remove_all(dir / "home", ignored);
    }
}

}  // namespace
}  // namespace qmel
