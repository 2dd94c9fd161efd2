#include "bench/DosStart.h"

#include "bench/ScopedEnvironment.h"

#include "bench/BenchTree.h"
#include "core/Launches.h"
#include "platform/dos/DosNames.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qmel::bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* rom = "Tetris (World).gb";

// The window as StartClick sees it: Edit1 holds the ROM's name.
class StartWindow : public LauncherWindow {
public:
    std::string memoText(Memo) const override { return {}; }
    void setMemoText(Memo, const std::string&) override {}
    std::string editText() const override { return rom; }
    void setStatusText(const std::string& text) override { status = text; }
    std::string directoryListDirectory() const override { return {}; }
    void setDirectoryListDirectory(const std::string&) override {}
    std::string status;
};

// A DOS program: "MZ" and a header without a new one. It never runs in the
// launcher's part; the stand-in DOSBox exits at once.
std::string dosStub() { return std::string("MZ") + std::string(62, '\0') + std::string(16, '\x90'); }

struct Folder {
    std::string roms;
    std::string emulator;
};

struct DosData {
    BenchTree tree;
    std::string startDirectory = fs::current_path().string();
    std::map<std::string, Folder> folders;
    std::string standInBin;
};
std::unique_ptr<DosData> data;

DosData& dosData()
{
    if (!data) {
        data = std::make_unique<DosData>();
        // A DOSBox that exits at once: what is timed is the launcher's part.
        data->standInBin = data->tree.makeDirectory("bin");
        fs::create_symlink("/bin/true", data->standInBin + "/dosbox");
        data->tree.makeDirectory("home");
    }
    return *data;
}

// A folder of count long-named ROMs and the ROM started, with an emulator
// beside it; made once per run of the benchmark.
const Folder& folder(const std::string& name, int count, const std::string& emulatorBytes)
{
    DosData& d = dosData();
    if (const auto found = d.folders.find(name); found != d.folders.end())
        return found->second;
    Folder made{d.tree.makeDirectory(name), d.tree.makeDirectory(name + "-emu")};
    makeRomFiles(made.roms, count, 1);
    writeFile(made.roms + "/" + rom, "the rom");
    writeFile(made.emulator + "/dboy.exe", emulatorBytes);
    return d.folders.emplace(name, made).first->second;
}

double startClickSeconds(const Folder& where, LauncherState& state, StartWindow& window)
{
    if (chdir(where.roms.c_str()) != 0)
        return -1;
    const auto before = Clock::now();
    StartClick(state, window, systemPlatform());
    const std::chrono::duration<double> took = Clock::now() - before;
    return took.count();
}

void launcherPart(benchmark::State& state, bool writable)
{
    const Folder& where = folder(writable ? "dos30k" : "dos30k-readonly", 30000, dosStub());
    if (!writable) {
        // As where the user may not write: the link's name is taken (root
        // writes anywhere), and the folder is read-only for everyone else.
        const std::string taken = where.roms + "/" + hashedShortName(rom);
        if (!fs::exists(taken))
            writeFile(taken, "not a link");
        chmod(where.roms.c_str(), 0555);
    }
    ScopedEnvironment environment;
    environment.set("PATH", dosData().standInBin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : ""));
    environment.set("HOME", dosData().tree.root() + "/home");
    LauncherState launcher;
    launcher.EmulatorDir = where.emulator;
    StartWindow window;
    for (auto _ : state) {
        const double seconds = startClickSeconds(where, launcher, window);
        if (seconds < 0 || window.status != "...Ready...") {
            state.SkipWithError(("the start failed: " + window.status).c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
    if (chdir(dosData().startDirectory.c_str()) != 0) {
        // The next case changes directory itself.
    }
}

// Whether a process other than this one runs in directory.
bool anyWorkingIn(const std::string& directory)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos || std::stoi(name) == getpid())
            continue;
        std::error_code gone;
        if (fs::read_symlink(entry.path() / "cwd", gone).string() == directory)
            return true;
    }
    return false;
}

bool dosboxInstalled() { return std::system("command -v dosbox >/dev/null 2>&1") == 0; }

void untilOpened(benchmark::State& state, int count)
{
    const std::string program = QMEL_BENCH_DOS_PROGRAM;
    if (program.empty() || !dosboxInstalled()) {
        state.SkipWithError("needs dosbox and nasm (scripts/install-deps.sh)");
        for (auto _ : state) {
        }
        return;
    }
    std::string emulatorBytes;
    {
        std::error_code error;
        const auto size = fs::file_size(program, error);
        emulatorBytes.resize(error ? 0 : size);
        FILE* file = std::fopen(program.c_str(), "rb");
        if (file) {
            emulatorBytes.resize(std::fread(emulatorBytes.data(), 1, emulatorBytes.size(), file));
            std::fclose(file);
        }
    }
    const Folder& where = folder("open" + std::to_string(count), count, emulatorBytes);
    const std::string record = where.emulator + "/DBOY.REC";
    ScopedEnvironment environment;
    environment.set("HOME", dosData().tree.root() + "/home");
    environment.set("SDL_VIDEODRIVER", "dummy");
    environment.set("SDL_AUDIODRIVER", "dummy");
    LauncherState launcher;
    launcher.EmulatorDir = where.emulator;
    StartWindow window;
    for (auto _ : state) {
        std::remove(record.c_str());
        const auto before = Clock::now();
        if (startClickSeconds(where, launcher, window) < 0 || window.status != "...Ready...") {
            state.SkipWithError(("the start failed: " + window.status).c_str());
            break;
        }
        // The DOS program writes its record once it has opened and read
        // the ROM; DOSBox takes seconds, a poll every millisecond is fine.
        const auto deadline = before + std::chrono::minutes(3);
        while (!fs::exists(record) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::chrono::duration<double> took = Clock::now() - before;
        while (anyWorkingIn(where.roms) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!fs::exists(record)) {
            state.SkipWithError("the DOS program never wrote its record");
            break;
        }
        state.SetIterationTime(took.count());
    }
    if (chdir(dosData().startDirectory.c_str()) != 0) {
        // As above.
    }
}

}  // namespace

void dosStart30kWritable(benchmark::State& state) { launcherPart(state, true); }
void dosStart30kReadOnly(benchmark::State& state) { launcherPart(state, false); }
void dosOpen1k(benchmark::State& state) { untilOpened(state, 1000); }
void dosOpen10k(benchmark::State& state) { untilOpened(state, 10000); }
void dosOpen30k(benchmark::State& state) { untilOpened(state, 30000); }

void cleanUpDosStart()
{
    if (!data)
        return;
    for (const auto& [name, where] : data->folders)
        chmod(where.roms.c_str(), 0755);
    if (chdir(data->startDirectory.c_str()) != 0) {
        // The data still goes.
    }
    data.reset();
}

}  // namespace qmel::bench
