// qmel_bench: the browser and the start-up, each measured against the
// physical limit in the same run. Prints one RESULT line per comparison and
// exits non-zero when any misses its target.

#include "bench/Cases.h"
#include "bench/Comparisons.h"
#include "bench/DosSpeed.h"
#include "bench/DosStart.h"
#include "bench/SlowFolder.h"
#include "bench/StartupProbe.h"
#include "ui/qt/ApplicationSetUp.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using namespace qmel::bench;

struct Side {
    const char* name;
    void (*run)(benchmark::State&);
};

// The program's side and the baselines it is measured against, run in turns.
struct Group {
    const char* name;
    std::vector<Side> sides;
    int iterations;  // per run
    int rounds;      // runs of each side
};

constexpr const char* emptyWindowSide = "empty_window";
constexpr const char* stockWidgetsSide = "stock_widgets";

// A start-up is one process per iteration: a single one per run, and more
// runs, so that the medians are taken over separate starts.
const Group groups[] = {
    {"file_list_100k", {{programSide, fileList100k}, {baselineSide, fileList100kBaseline}}, 3, 7},
    {"file_list_mixed_100k", {{programSide, fileListMixed100k}, {baselineSide, fileListMixed100kBaseline}}, 3, 7},
    {"dir_list_10k", {{programSide, directoryList10k}, {baselineSide, directoryList10kBaseline}}, 10, 7},
    {"startup",
     {{programSide, startup},
      {baselineSide, startupTextWindow},
      {emptyWindowSide, startupEmptyWindow},
      {stockWidgetsSide, startupStockWindow}},
     1,
     15},
    // One DOSBox run per iteration, a second or more each.
    {"dos_speed", {{programSide, dosSpeed}, {baselineSide, dosSpeedBaseline}}, 1, 5},
    // The launcher's part of a DOS start: no baseline, a limit in time.
    {"dos_start_30k", {{programSide, dosStart30kWritable}}, 10, 3},
    {"dos_start_30k_read_only", {{programSide, dosStart30kReadOnly}}, 10, 3},
    // Until the DOS program has opened its ROM under real DOSBox: seconds
    // each, given as information.
    {"dos_open_1k", {{programSide, dosOpen1k}}, 1, 1},
    {"dos_open_10k", {{programSide, dosOpen10k}}, 1, 1},
    {"dos_open_30k", {{programSide, dosOpen30k}}, 1, 1},
    // A folder of 10,000 names without types on a file system that answers
    // 2 ms late, against `ls -l`, which looks at every name as well.
    {"slow_folder_10k", {{programSide, slowFolder10k}, {baselineSide, slowFolder10kLsLong}}, 1, 3},
    // The same start with a full memo against the usual one.
    {"startup_full_memo", {{programSide, startupFullMemo}, {baselineSide, startup}}, 1, 9},
};

const std::vector<Comparison> comparisons = {
    {"file_list_100k", Measure::Ratio, 1.5},
    {"file_list_mixed_100k", Measure::Ratio, 1.5},
    {"dir_list_10k", Measure::Ratio, 1.5},
    // Against a window that draws a line in each of the program's faces.
    {"startup", Measure::Ratio, 1.3},
    // A window without text never loads the font database, which no window
    // with text can avoid: a figure to look at, not a limit.
    {"startup_vs_empty_window", Measure::Ratio, std::nullopt, "startup", emptyWindowSide},
    // Against the same window made of Qt's own widgets: what the program adds
    // to what the toolkit costs. Information, not a limit.
    {"startup_vs_stock_widgets", Measure::Ratio, std::nullopt, "startup", stockWidgetsSide},
    // A path file just within the memo's capacity: the window shows in well
    // under a second, and what the full memo adds to the usual start.
    {"startup_full_memo", Measure::Seconds, 0.5},
    {"startup_full_memo_vs_startup", Measure::Ratio, std::nullopt, "startup_full_memo"},
    {"startup_full_memo_more", Measure::SecondsMore, 0.2, "startup_full_memo"},
    // Many requests in flight where the listing gives no types.
    {"slow_folder_10k", Measure::Ratio, 0.25},
    // The file rows: their names' bytes and little more.
    {"memory_100k", Measure::BytesPerRow, 80},
    // QMel's DOSBox against DOSBox at its fastest.
    {"dos_speed", Measure::Ratio, 1.3},
    {"dos_start_30k", Measure::Milliseconds, 50},
    {"dos_start_30k_read_only", Measure::Milliseconds, 50},
    {"dos_open_1k", Measure::Milliseconds, std::nullopt},
    {"dos_open_10k", Measure::Milliseconds, std::nullopt},
    {"dos_open_30k", Measure::Milliseconds, std::nullopt},
};

void add(const std::string& name, void (*run)(benchmark::State&), int iterations)
{
    benchmark::RegisterBenchmark(name.c_str(), run)
        ->Iterations(iterations)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void registerAll()
{
    // First, while the heap is still clean: one fill, one figure.
    add("memory_100k/program/round:0", memory100k, 1);
    int rounds = 0;
    for (const Group& group : groups)
        rounds = std::max(rounds, group.rounds);
    for (int round = 0; round < rounds; ++round) {
        for (const Group& group : groups) {
            if (round >= group.rounds)
                continue;
            // The side that goes first changes every round.
            const std::size_t count = group.sides.size();
            for (std::size_t turn = 0; turn < count; ++turn) {
                const Side& side = group.sides[(turn + static_cast<std::size_t>(round)) % count];
                add(runName(group.name, side.name, round), side.run, group.iterations);
            }
        }
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    // A child run for one start-up sample makes its own application.
    if (const auto probe = startupProbeSide(argc, argv))
        return runStartupProbe(*probe, argv[0]);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Set up as the program sets itself up.
    QApplication application(argc, argv);
    qmel::setUpApplication(application);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    registerAll();
    ComparisonReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    cleanUp();
    cleanUpDosStart();
    benchmark::Shutdown();
    return reporter.printResults(comparisons, stdout) ? 0 : 1;
}
