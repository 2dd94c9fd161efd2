// Another local user who may write the folder the settings are saved in. A
// link of theirs under a settings file's name, or a file or link of theirs
// under a name alike but for letter case, is never written through nor
// taken, whatever the folder's mode: the save fails with "Cannot create
// file" and every file stays as it was. And a save replaces the one file the
// load reads there: no other file of a name alike is removed.
// The user is root here, as CI runs; the other user acts as themselves.

#include "core/Errors.h"
#include "core/Settings.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "tests/core/FakeWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace qmel {
namespace {

using test::TempDir;

constexpr uid_t other = 65534;
constexpr gid_t sharedGroup = 65533;  // root's group that the other user is in

struct FolderKind {
    const char* what;
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool plantedElsewhere;  // the other user cannot write it: their entry is moved in
};

const FolderKind folderKinds[] = {
    {"a sticky folder everyone may write", 0, 0, 01777, false},
    {"root's group folder without the sticky bit", 0, sharedGroup, 02775, false},
    {"a folder of the other user's", other, other, 0755, false},
    {"the user's own folder", 0, 0, 0755, true},
};

// Each entry of a folder: a link's target, or a file's bytes.
std::map<std::string, std::string> snapshot(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    for (const std::string& name : test::listNames(folder)) {
        const std::string path = folder + "/" + name;
        struct stat st;
        char target[4096] = {};
        if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            entries[name] = "link to " + std::string(target, readlink(path.c_str(), target, sizeof target - 1));
        else
            entries[name] = "file: " + test::readBytes(path);
    }
    return entries;
}

class SettingsOwner : public testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to act as a second user";
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        dir.write("home/bashrc", "the user's shell settings");
        dir.makeDirectory("staging");
        ASSERT_EQ(chmod((dir / "staging").c_str(), 01777), 0);
    }

    // A settings folder of the kind; the user's path file in it names it.
    std::string makeFolder(const FolderKind& kind, const std::string& name)
    {
        const std::string folder = dir / name;
        dir.write(name + "/" + PathFileReadName, folder);
        EXPECT_EQ(chown(folder.c_str(), kind.owner, kind.group), 0);
        EXPECT_EQ(chmod(folder.c_str(), kind.mode), 0);
        return folder;
    }

    // The other user makes entries as themselves, in the folder, or where
    // they may and then moved in.
    void plant(const FolderKind& kind, const std::string& folder, const std::function<bool(const std::string&)>& make)
    {
        const std::string where = kind.plantedElsewhere ? dir / "staging" : folder;
        const std::vector<std::string> before = test::listNames(where);
        ASSERT_TRUE(test::runAsUser(other, other, {sharedGroup}, [&] { return make(where); }));
        if (!kind.plantedElsewhere)
            return;
        for (const std::string& name : test::listNames(where)) {
            if (std::find(before.begin(), before.end(), name) == before.end()) {
                ASSERT_EQ(rename((where + "/" + name).c_str(), (folder + "/" + name).c_str()), 0);
            }
        }
    }

    // One run in the folder: the load, a ROM folder chosen, the save. The
    // save's failure text, "" when it succeeded.
    std::string loadAndSave(const std::string& folder, const std::string& romFolder)
    {
        test::ScopedCurrentDirectory inFolder(folder);
        Platform& platform = systemPlatform();
        test::FakeWindow window(platform);
        LauncherState state;
        // A ROM file that reads as no folder (the other user's link to a
        // file) ends the load there, as it always has, with EmulatorDir set.
        try {
            qmel::Test(state, window, platform);
        } catch (const Failure&) {
        }
        EXPECT_EQ(state.EmulatorDir, folder);
        window.memo2 = romFolder;
        try {
            SaveConfig(state, window, platform);
        } catch (const Failure& caught) {
            return caught.message();
        }
        return {};
    }

    TempDir dir;
    // A folder name another user may choose, which the save writes as text.
    const std::string theirRomFolder = "New ROMs $(cd;id>PWNED.TXT)";
};

TEST_F(SettingsOwner, AnotherUsersLinkOrNameAlikeIsNeverWrittenThrough)
{
    const std::string bashrc = dir / "home/bashrc";
    struct Planting {
        const char* what;
        std::function<bool(const std::string&)> make;
    };
    const Planting plantings[] = {
        {"their link under the name written",
         [&](const std::string& at) { return symlink(bashrc.c_str(), (at + "/Qmel_DBoyRoms.ini").c_str()) == 0; }},
        {"their link under a name alike",
         [&](const std::string& at) { return symlink(bashrc.c_str(), (at + "/QMEL_DBOYROMS.INI").c_str()) == 0; }},
        {"their file under a name alike",
         [&](const std::string& at) {
             FILE* file = std::fopen((at + "/QMEL_DBOYROMS.INI").c_str(), "wb");
             return file && std::fputs("/their/roms", file) >= 0 && std::fclose(file) == 0 &&
                    chmod((at + "/QMEL_DBOYROMS.INI").c_str(), 0666) == 0;
         }},
    };
    int number = 0;
    for (const FolderKind& kind : folderKinds) {
        for (const Planting& planting : plantings) {
            SCOPED_TRACE(std::string(kind.what) + ", " + planting.what);
            const std::string folder = makeFolder(kind, "settings" + std::to_string(++number));
            plant(kind, folder, planting.make);
            auto before = snapshot(folder);
            EXPECT_EQ(loadAndSave(folder, theirRomFolder), "Cannot create file " + folder + "/Qmel_DBoyRoms.ini");
            EXPECT_EQ(test::readBytes(bashrc), "the user's shell settings");
            // The path file was saved, as before it; nothing else changed.
            before[PathFileReadName] = "file: " + folder;
            EXPECT_EQ(snapshot(folder), before);
        }
    }
}

TEST_F(SettingsOwner, ASaveReplacesTheFileItReadAndRemovesNoOther)
{
    int number = 0;
    for (const FolderKind& kind : folderKinds) {
        SCOPED_TRACE(kind.what);
        const std::string folder = makeFolder(kind, "kept" + std::to_string(++number));
        // The user's notes beside the path file, the user's ROM file read as
        // it is written (older runs wrote it so), and the other user's notes.
        dir.write(folder.substr(dir.path().size() + 1) + "/qmel_dboypath.ini", "the user's notes");
        dir.write(folder.substr(dir.path().size() + 1) + "/Qmel_DBoyRoms.ini", folder);
        plant(kind, folder, [](const std::string& at) {
            FILE* file = std::fopen((at + "/qmel_dboyroms.ini").c_str(), "wb");
            return file && std::fputs("their notes", file) >= 0 && std::fclose(file) == 0;
        });
        auto expected = snapshot(folder);
        EXPECT_EQ(loadAndSave(folder, "/new/roms"), "");
        expected["Qmel_DBoyRoms.ini"] = "file: /new/roms";
        EXPECT_EQ(snapshot(folder), expected);
    }
}

// Two files that differ only in the second letter's case: the load reads
// QMel_DBoyRoms.ini, so the save replaces that one, and the other stays.
TEST_F(SettingsOwner, OfTwoNamesAlikeTheSaveReplacesTheOneTheLoadReads)
{
    const std::string folder = makeFolder(folderKinds[3], "both");
    dir.write("both/QMel_DBoyRoms.ini", folder);
    dir.write("both/Qmel_DBoyRoms.ini", "/unread/roms");
    EXPECT_EQ(loadAndSave(folder, "/new/roms"), "");
    EXPECT_EQ(test::readBytes(folder + "/QMel_DBoyRoms.ini"), "/new/roms");
    EXPECT_EQ(test::readBytes(folder + "/Qmel_DBoyRoms.ini"), "/unread/roms");
}

}  // namespace
}  // namespace qmel
