/*
 * Defines the benchmark cases that time the program's file and directory lists, its start-up and
 * its memory per row, each against a plain baseline. Test directories are made on first use inside
 * one lazily built Data and reused by later cases, and one ShownBrowser is kept and re-entered for
 * each list case. timeEach stops the clock after measure() and reports that time for the
 * iteration, so whatever after() does is left out. cleanUp() drops the browser, returns to the
 * start directory and frees the data.
 */
#include "bench/Cases.h"

#include "bench/Baselines.h"
#include "bench/BenchTree.h"
#include "bench/Comparisons.h"
#include "bench/ResidentMemory.h"
#include "bench/ShownBrowser.h"
#include "bench/StartupProbe.h"
#include "core/MemoFile.h"
#include "platform/Platform.h"

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unistd.h>

namespace qmel::bench {

namespace {

constexpr int bigDirectoryFiles = 100000;
// fileListMixed100k expects bigDirectoryFiles / mixedMatchEvery = 100000 / 10 = 10000 rows.
constexpr int mixedMatchEvery = 10;
constexpr int subdirectoryCount = 10000;

// Everything the cases share, made the first time a case needs it.
struct Data {
    // Read when Data is built, before any directory of the tree exists; cleanUp returns to it.
    std::string startDirectory = systemPlatform().currentDirectory();
    BenchTree tree;
    std::optional<std::string> allMatching;
    std::optional<std::string> mixed;
    std::optional<std::string> subdirectories;
    std::optional<std::string> startupDirectory;
    std::optional<std::string> fullMemoDirectory;
    std::unique_ptr<ShownBrowser> browser;
};

// Null until a case first calls shared(), and again after cleanUp().
std::unique_ptr<Data> data;

Data& shared()
{
    if (!data)
        data = std::make_unique<Data>();
    return *data;
}

const std::string& allMatchingDirectory()
{
    Data& d = shared();
    // The directory and its files are made only once per Data; later calls return the same path.
    if (!d.allMatching) {
        d.allMatching = d.tree.makeDirectory("all_matching");
        makeRomFiles(*d.allMatching, bigDirectoryFiles, 1);
    }
    return *d.allMatching;
}

const std::string& mixedDirectory()
{
    Data& d = shared();
    if (!d.mixed) {
        d.mixed = d.tree.makeDirectory("one_in_ten");
        makeRomFiles(*d.mixed, bigDirectoryFiles, mixedMatchEvery);
    }
    return *d.mixed;
}

const std::string& subdirectoryDirectory()
{
    Data& d = shared();
    if (!d.subdirectories) {
        d.subdirectories = d.tree.makeDirectory("subdirectories");
        makeSubdirectories(*d.subdirectories, subdirectoryCount);
    }
    return *d.subdirectories;
}

// Holds the two settings files, naming a ROM directory of 1,000 files.
const std::string& startupDirectory()
{
    Data& d = shared();
    if (!d.startupDirectory) {
        const std::string roms = d.tree.makeDirectory("roms");
        makeRomFiles(roms, startupRomFiles, 1);
        d.startupDirectory = d.tree.makeDirectory("start");
        // The path file holds the start directory itself, and the ROMs file the directory of
        // startupRomFiles files.
        writeFile(*d.startupDirectory + "/QMel_DBoyPath.ini", *d.startupDirectory);
        writeFile(*d.startupDirectory + "/QMel_DBoyRoms.ini", roms);
    }
    return *d.startupDirectory;
}

// As startupDirectory, but the path file is one line that fills a memo to
// its capacity: the most text the window is ever given to lay out.
const std::string& fullMemoStartupDirectory()
{
    Data& d = shared();
    if (!d.fullMemoDirectory) {
        const std::string roms = d.tree.makeDirectory("full_memo_roms");
        makeRomFiles(roms, startupRomFiles, 1);
        d.fullMemoDirectory = d.tree.makeDirectory("start_full_memo");
        // The path is MemoCapacity copies of one character, not a real directory.
        writeFile(*d.fullMemoDirectory + "/QMel_DBoyPath.ini", std::string(MemoCapacity, 'x'));
        writeFile(*d.fullMemoDirectory + "/QMel_DBoyRoms.ini", roms);
    }
    return *d.fullMemoDirectory;
}

ShownBrowser& browserIn(const std::string& directory)
{
    Data& d = shared();
    if (!d.browser)
        d.browser = std::make_unique<ShownBrowser>();
    // Entering the directory and settling here leaves the first listing out of every timed
    // iteration.
    d.browser->enter(directory);
    settle();
    return *d.browser;
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The time of one iteration is what measure() takes; what follows it (the
// paint, freeing, putting things back) is not counted.
template <typename Measure, typename After>
void timeEach(benchmark::State& state, Measure measure, After after)
{
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        measure();
        // The iteration time is set by hand, so the clock covers only measure(); after() runs once
        // it is recorded.
        state.SetIterationTime(secondsSince(start));
        after();
    }
}

void expectRows(benchmark::State& state, std::size_t rows, std::size_t expected)
{
    // Checked once after all iterations, so a wrong count marks the whole case as an error rather
    // than stopping the timing.
    if (rows != expected)
        state.SkipWithError(("rows: " + std::to_string(rows) + ", expected " + std::to_string(expected)).c_str());
}

void fileListCase(benchmark::State& state, const std::string& directory, std::size_t expected)
{
    ShownBrowser& browser = browserIn(directory);
    timeEach(state, [&] { browser.refreshFiles(); }, settle);
    expectRows(state, browser.rules().fileList().rows().size(), expected);
}

void fileListBaselineCase(benchmark::State& state, const std::string& directory, std::size_t expected)
{
    // The mask's suffixes are worked out once, outside the timed part.
    const std::vector<std::string> suffixes = maskSuffixes(FileList::defaultMask);
    std::size_t rows = 0;
    // The names are freed inside the measured part, as the program frees its
    // old rows there.
    timeEach(state, [&] { rows = matchingNames(directory, suffixes).size(); }, [] {});
    expectRows(state, rows, expected);
}

// One fresh process per iteration, started in the directory that holds the
// settings; the time is the one the process measured itself.
void startupCase(benchmark::State& state, const char* side, const std::string& directory)
{
    for (auto _ : state) {
        try {
            state.SetIterationTime(startupProbeSeconds(side, directory));
        } catch (const std::runtime_error& failure) {
            state.SkipWithError(failure.what());
            // The first failed start skips the case and ends its iterations.
            break;
        }
    }
}

}  // namespace

void fileList100k(benchmark::State& state)
{
    fileListCase(state, allMatchingDirectory(), bigDirectoryFiles);
}

void fileList100kBaseline(benchmark::State& state)
{
    fileListBaselineCase(state, allMatchingDirectory(), bigDirectoryFiles);
}

void fileListMixed100k(benchmark::State& state)
{
    fileListCase(state, mixedDirectory(), bigDirectoryFiles / mixedMatchEvery);
}

void fileListMixed100kBaseline(benchmark::State& state)
{
    fileListBaselineCase(state, mixedDirectory(), bigDirectoryFiles / mixedMatchEvery);
}

void directoryList10k(benchmark::State& state)
{
    ShownBrowser& browser = browserIn(subdirectoryDirectory());
    timeEach(state, [&] { browser.rebuildDirectories(); }, settle);
    std::size_t subdirectories = 0;
    for (const DirectoryRow& row : browser.rules().directoryList().rows())
        subdirectories += row.kind == DirectoryRowKind::Subdirectory;
    expectRows(state, subdirectories, subdirectoryCount);
}

void directoryList10kBaseline(benchmark::State& state)
{
    const std::string& directory = subdirectoryDirectory();
    std::size_t rows = 0;
    timeEach(state, [&] { rows = subdirectoryNames(directory).size(); }, [] {});
    expectRows(state, rows, subdirectoryCount);
}

void startup(benchmark::State& state)
{
    startupCase(state, windowProbe, startupDirectory());
}

void startupFullMemo(benchmark::State& state)
{
    startupCase(state, windowProbe, fullMemoStartupDirectory());
}

void startupTextWindow(benchmark::State& state)
{
    startupCase(state, textWindowProbe, startupDirectory());
}

void startupEmptyWindow(benchmark::State& state)
{
    startupCase(state, emptyWindowProbe, startupDirectory());
}

void startupStockWindow(benchmark::State& state)
{
    startupCase(state, stockWindowProbe, startupDirectory());
}

void memory100k(benchmark::State& state)
{
    const std::string& directory = allMatchingDirectory();
    for (auto _ : state) {
        std::size_t added = 0;
        std::size_t rows = 0;
        const Clock::time_point start = Clock::now();
        {
            // A fresh browser per iteration, in its own block, so it is destroyed before the
            // baseline is measured; its construction and destruction fall inside the iteration
            // time.
            ShownBrowser browser;
            settle();
            returnFreeMemory();
            // The resident size is read after the empty browser has settled, so the difference is
            // what entering the directory added.
            const std::size_t before = residentBytes();
            browser.enter(directory);
            settle();
            added = residentBytes() - before;
            rows = browser.rules().fileList().rows().size();
        }
        state.SetIterationTime(secondsSince(start));
        expectRows(state, rows, bigDirectoryFiles);
        // A case with no rows divides by 1 rather than 0; this counter is the one
        // ComparisonReporter collects as bytes per row.
        state.counters[bytesPerRowCounter] = static_cast<double>(added) / static_cast<double>(rows ? rows : 1);

        // For comparison only: what the plain vector of sorted names holds.
        returnFreeMemory();
        const std::size_t before = residentBytes();
        const std::vector<std::string> names = matchingNames(directory, maskSuffixes(FileList::defaultMask));
        state.counters["baseline_bytes_per_row"] =
            static_cast<double>(residentBytes() - before) / static_cast<double>(names.size());
    }
}

void cleanUp()
{
    if (!data)
        return;
    // The browser goes first, and the current directory returns to where Data was built before the
    // tree is dropped with the rest of the data.
    data->browser.reset();
    if (chdir(data->startDirectory.c_str()) != 0) {
        // Nothing left to do with the directory; the data still goes.
    }
    data.reset();
}

}  // namespace qmel::bench
