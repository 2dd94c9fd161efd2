/*
 * Builds the folder set-ups in which the emulator starts are tried. Each ProgramPlanting gives a
 * folder mode, the names the user's own program is installed under first, and what the other user
 * then does. plantProgram creates the folder as root in SharedGroup with that mode, then calls
 * installUsers once per name. After that it runs theirDoing in a child as OtherUser, with
 * SharedGroup as its only supplementary group. writeProgram writes bytes as a file with mode 0755.
 */
#include "support/ProgramPlantings.h"

#include "support/ChildProcess.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace qmel::test {

const std::vector<ProgramPlanting>& programPlantings()
{
    // Built on the first call and shared by every caller after that.
    static const std::vector<ProgramPlanting> plantings = {
        {"a sticky folder with the user's DBOY.EXE and their dboy.exe", 01777, {"DBOY.EXE"},
         [](const std::string& folder, const ProgramWriter& theirs) { return theirs(folder + "/dboy.exe"); }},
        {"their dboy.exe alone", 01777, {},
         [](const std::string& folder, const ProgramWriter& theirs) { return theirs(folder + "/dboy.exe"); }},
        {"their link dboy.exe to their own program", 01777, {},
         [](const std::string& folder, const ProgramWriter& theirs) {
             // The link target is relative, so it resolves to theirs.exe in the same folder
             // wherever the folder lies.
             return theirs(folder + "/theirs.exe") && symlink("theirs.exe", (folder + "/dboy.exe").c_str()) == 0;
         }},
        {"root's group folder where a member replaced root's dboy.exe", 02775, {"dboy.exe"},
         [](const std::string& folder, const ProgramWriter& theirs) {
             // Mode 02775 has no sticky bit, so a member of the group may rename root's file.
             // Root's program remains beside theirs as dboy.old.
             return rename((folder + "/dboy.exe").c_str(), (folder + "/dboy.old").c_str()) == 0 &&
                    theirs(folder + "/dboy.exe");
         }},
    };
    return plantings;
}

bool plantProgram(const ProgramPlanting& planting, const std::string& folder,
                  const std::function<void(const std::string&)>& installUsers, const ProgramWriter& theirProgram)
{
    // chmod comes after mkdir so that the umask cannot trim the mode, and the sticky or setgid bit
    // arrives intact.
    if (mkdir(folder.c_str(), 0755) != 0 || chown(folder.c_str(), 0, SharedGroup) != 0 ||
        chmod(folder.c_str(), planting.folderMode) != 0)
        return false;
    for (const std::string& name : planting.usersPrograms)
        installUsers(folder + "/" + name);
    // Also false when the child could not become OtherUser.
    return runAsUser(OtherUser, OtherUser, {SharedGroup}, [&] { return planting.theirDoing(folder, theirProgram); });
}

bool writeProgram(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose always runs first, so the file is always closed and its buffered bytes are flushed.
    // chmod runs only when both the write and the close succeeded.
    return std::fclose(file) == 0 && written && chmod(path.c_str(), 0755) == 0;
}

}  // namespace qmel::test
