#include "core/Settings.h"

#include "core/MemoFile.h"

#include <string>

namespace qmel {

void Test(LauncherState& state, LauncherWindow& window, Platform& platform)
{
    if (fileExistenceTest(platform, PathFileReadName)) {
        window.setMemoText(Memo::Memo1, readFileToMemoText(platform, PathFileReadName));
        state.EmulatorDir = window.memoText(Memo::Memo1);
    } else {
        state.EmulatorDir = window.directoryListDirectory();
        window.setMemoText(Memo::Memo1, state.EmulatorDir);
    }

    if (fileExistenceTest(platform, RomsFileReadName)) {
        window.setMemoText(Memo::Memo2, readFileToMemoText(platform, RomsFileReadName));
        window.setDirectoryListDirectory(window.memoText(Memo::Memo2));
    }
}

namespace {

// The file a save replaces: the one a load from that directory reads (by the
// name read, matched as the load matches it), so that no stale copy is read
// next time and no other file of a name alike is touched; a new file when
// there is none, under the name written.
std::string fileToReplace(Platform& platform, const std::string& written, const char* readName)
{
    const std::size_t nameAt = written.size() - std::char_traits<char>::length(readName);
    const std::string asRead = written.substr(0, nameAt) + readName;
    const std::string found = platform.resolveName(asRead);
    return found != asRead || platform.fileExists(found) ? found : written;
}

}  // namespace

void SaveConfig(LauncherState& state, const LauncherWindow& window, Platform& platform)
{
    state.PathFileName = state.EmulatorDir + PathFileWriteSuffix;
    state.RomsFileName = state.EmulatorDir + RomsFileWriteSuffix;
    writeMemoTextToFile(platform, state.PathFileName, window.memoText(Memo::Memo1),
                        fileToReplace(platform, state.PathFileName, PathFileReadName));
    writeMemoTextToFile(platform, state.RomsFileName, window.memoText(Memo::Memo2),
                        fileToReplace(platform, state.RomsFileName, RomsFileReadName));
}

void SciezkaRomy(LauncherWindow& window)
{
    window.setMemoText(Memo::Memo2, window.directoryListDirectory());
}

}  // namespace qmel
