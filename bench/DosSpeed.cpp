/*
 * Times a DOS program run under DOSBox in two ways: dosSpeed starts it through the program's own
 * emulator start, and dosSpeedBaseline forks and runs DOSBox directly with a fastest-CPU
 * configuration. Both remove the output file, start the run and stop the clock when the file
 * appears, then wait for DOSBox to end before the next iteration. The shared Setup, built on first
 * use, lays out the emulator, ROM and home directories; when something is missing it keeps the
 * reason, and each case skips with it.
 */
#include "bench/DosSpeed.h"

#include "bench/ScopedEnvironment.h"

#include "bench/BenchTree.h"
#include "core/Launches.h"
#include "platform/Platform.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace qmel::bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 200 rounds of 262,144 instructions: about a second at DOSBox's full speed
// here, 17 s at its default for real-mode programs.
constexpr int rounds = 200;
// The longest wait, in seconds, both for the output file and for DOSBox to end.
constexpr int dosboxSeconds = 600;

struct Setup {
    BenchTree tree;
    std::string emulator = tree.makeDirectory("emu");
    std::string roms = tree.makeDirectory("roms");
    std::string home = tree.makeDirectory("home");
    std::string fastest = tree.root() + "/fastest.conf";
    std::string output = roms + "/SPEED.OUT";
    // Empty when Setup succeeded; otherwise the reason both cases skip.
    std::string failure;

    Setup()
    {
        if (std::string(QMEL_BENCH_DOS_SPEED).empty()) {
            failure = "the DOS speed program was not built: nasm is missing";
            return;
        }
        if (std::system("command -v dosbox >/dev/null 2>&1") != 0) {
            failure = "dosbox is not installed";
            return;
        }
        fs::copy_file(QMEL_BENCH_DOS_SPEED, emulator + "/dboy.exe");
        // Two bytes, low first: with 200 rounds the file holds 200 and 0.
        writeFile(roms + "/WORK.GB", std::string{static_cast<char>(rounds & 0xFF), static_cast<char>(rounds >> 8)});
        writeFile(fastest, "[cpu]\ncore=dynamic\ncycles=max\n");
    }
};

std::unique_ptr<Setup> setup;

Setup& shared()
{
    if (!setup)
        setup = std::make_unique<Setup>();
    return *setup;
}

// The environment DOSBox gets, for a scope: headless, with a private HOME.
struct HeadlessEnvironment : ScopedEnvironment {
    explicit HeadlessEnvironment(const std::string& home)
    {
        set("HOME", home);
        set("SDL_VIDEODRIVER", "dummy");
        set("SDL_AUDIODRIVER", "dummy");
    }
};

// Polls every 2 ms, so the time measured ends within about 2 ms of the file appearing, not when
// DOSBox exits.
bool appears(const std::string& path)
{
    const auto deadline = Clock::now() + std::chrono::seconds(dosboxSeconds);
    while (Clock::now() < deadline) {
        if (access(path.c_str(), F_OK) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Whether a process other than this one works in directory.
bool anyWorkingIn(const std::string& directory)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only numeric entries are processes; this process is left out.
        if (name.find_first_not_of("0123456789") != std::string::npos || std::stoi(name) == getpid())
            continue;
        std::error_code gone;
        const std::string cwd = fs::read_symlink(entry.path() / "cwd", gone).string();
        // A process that ended, or whose cwd cannot be read, is skipped through the error code.
        if (!gone && cwd == directory)
            return true;
    }
    return false;
}

// DOSBox started by QMel is nobody's child here: it has ended when no
// process works in the ROM directory any more.
void waitUntilNoneWorkingIn(const std::string& directory)
{
    const auto deadline = Clock::now() + std::chrono::seconds(dosboxSeconds);
    // Bounded by dosboxSeconds, so a DOSBox that never ends delays the next iteration but cannot
    // hold the run forever.
    while (anyWorkingIn(directory) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

void dosSpeed(benchmark::State& state)
{
    Setup& s = shared();
    if (!s.failure.empty()) {
        state.SkipWithError(s.failure.c_str());
        return;
    }
    Platform& platform = systemPlatform();
    const std::string back = platform.currentDirectory();
    for (auto _ : state) {
        // Removed first so appears() waits for this iteration's file, not the last one's.
        fs::remove(s.output);
        // The ROM is named by a relative path, so the ROM directory is made current for the start
        // and the earlier one is put back afterwards.
        platform.changeDirectory(s.roms);
        std::string failure;
        const Clock::time_point start = Clock::now();
        {
            // The headless variables hold only for this block, around the start itself.
            const HeadlessEnvironment headless(s.home);
            failure = platform.startDetached(emulatorStart(s.emulator, "WORK.GB"));
        }
        const bool written = failure.empty() && appears(s.output);
        state.SetIterationTime(secondsSince(start));
        platform.changeDirectory(back);
        // Waiting here keeps one DOSBox from overlapping the next iteration's.
        waitUntilNoneWorkingIn(s.roms);
        if (!written) {
            state.SkipWithError(failure.empty() ? "the DOS program wrote nothing" : failure.c_str());
            break;
        }
    }
}

void dosSpeedBaseline(benchmark::State& state)
{
    Setup& s = shared();
    if (!s.failure.empty()) {
        state.SkipWithError(s.failure.c_str());
        return;
    }
    for (auto _ : state) {
        fs::remove(s.output);
        const Clock::time_point start = Clock::now();
        const pid_t dosbox = fork();
        if (dosbox == 0) {
            const HeadlessEnvironment headless(s.home);
            const std::string mount = "mount d " + s.emulator;
            // Quiet, as QMel starts it.
            const int null = open("/dev/null", O_RDWR);
            // Each dup2 must return its target descriptor; any failure falls through to _exit.
            if (null >= 0 && chdir(s.roms.c_str()) == 0 && dup2(null, 0) == 0 && dup2(null, 1) == 1 &&
                dup2(null, 2) == 2)
                execlp("dosbox", "dosbox", "-conf", s.fastest.c_str(), "-noautoexec", "-c", "@echo off", "-c",
                       "mount c .", "-c", mount.c_str(), "-c", "c:", "-c", "D:\\DBOY.EXE -verbose 0 \"WORK.GB\"", "-c",
                       "exit", static_cast<char*>(nullptr));
            // Reached only if execlp fails or a step before it does; _exit keeps the child from
            // running the rest of the benchmark or flushing the parent's copied buffers.
            _exit(127);
        }
        // A failed fork gives a negative pid, which counts as writing nothing.
        const bool written = dosbox > 0 && appears(s.output);
        state.SetIterationTime(secondsSince(start));
        if (dosbox > 0)
            waitpid(dosbox, nullptr, 0);
        if (!written) {
            state.SkipWithError("DOSBox run directly wrote nothing");
            break;
        }
    }
}

}  // namespace qmel::bench
