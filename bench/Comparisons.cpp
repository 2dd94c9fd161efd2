/*
 * Turns benchmark runs into pass or fail lines. ReportRuns files each iteration run under the part
 * of its name before the first slash and its side between the first and second slash, keeping
 * seconds per iteration and any bytes-per-row counter, then lets the console reporter print as
 * usual. Once the runs are done, printResults looks each comparison up by its group, takes medians
 * according to its measure and prints one RESULT line, failing any targeted comparison that could
 * not be measured.
 */
#include "bench/Comparisons.h"

#include <algorithm>
#include <unistd.h>

namespace qmel::bench {

namespace {

// Takes the values by copy so sorting leaves the caller's vector alone; an even count averages the
// two middle values, so {1, 3, 5, 7} gives (3 + 5) / 2 = 4. Callers pass only vectors holding at
// least one value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

std::string runName(const std::string& comparison, const char* side, int round)
{
    // The slash-separated parts are the ones ReportRuns splits back into comparison and side.
    return comparison + "/" + side + "/round:" + std::to_string(round);
}

ComparisonReporter::ComparisonReporter()
    : benchmark::ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
{
}

void ComparisonReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        // Aggregate runs are skipped, so repetitions enter the medians only through their own
        // iteration runs.
        if (run.run_type != Run::RT_Iteration)
            continue;
        const std::string name = run.benchmark_name();
        const std::size_t slash = name.find('/');
        const std::size_t nextSlash = name.find('/', slash + 1);
        if (slash == std::string::npos)
            continue;
        // The entry is made before the error check, so a failed comparison is still found by
        // printResults and reported as an error.
        Sides& sides = byComparison_[name.substr(0, slash)];
        if (run.error_occurred) {
            sides.failed = true;
            continue;
        }
        // For "file_list_100k/program/round:3" the slashes sit at 14 and 22, giving the side
        // "program".
        const std::string side = name.substr(slash + 1, nextSlash - slash - 1);
        // Total real time over the iteration count gives the mean seconds of one iteration of this
        // run; the median is taken later, across runs.
        if (run.iterations > 0)
            sides.secondsPerIteration[side].push_back(run.real_accumulated_time /
                                                      static_cast<double>(run.iterations));
        if (const auto counter = run.counters.find(bytesPerRowCounter); counter != run.counters.end())
            sides.bytesPerRow.push_back(counter->second.value);
    }
    ConsoleReporter::ReportRuns(runs);
}

bool ComparisonReporter::printResults(const std::vector<Comparison>& comparisons, std::FILE* out) const
{
    bool allPass = true;
    for (const Comparison& comparison : comparisons) {
        const auto found = byComparison_.find(comparison.group.empty() ? comparison.name : comparison.group);
        if (found == byComparison_.end())
            continue;  // filtered out
        const Sides& sides = found->second;
        const char* label = comparison.measure == Measure::Ratio          ? "ratio"
                            : comparison.measure == Measure::Seconds      ? "seconds"
                            : comparison.measure == Measure::Milliseconds ? "ms"
                            : comparison.measure == Measure::SecondsMore  ? "seconds_more"
                                                                          : "bytes_per_row";
        double figure = 0;
        bool measured = !sides.failed;
        if (comparison.measure == Measure::Ratio || comparison.measure == Measure::SecondsMore) {
            const auto program = sides.secondsPerIteration.find(programSide);
            const auto baseline = sides.secondsPerIteration.find(comparison.baseline);
            measured = measured && program != sides.secondsPerIteration.end() &&
                       baseline != sides.secondsPerIteration.end();
            if (measured) {
                const double limit = median(baseline->second);
                // A zero baseline median is treated as unmeasured instead of dividing by zero.
                measured = limit > 0;
                // A program median of 0.30 s over a baseline of 0.10 s prints ratio 3.00;
                // SecondsMore with the same times prints 0.200.
                if (measured)
                    figure = comparison.measure == Measure::Ratio ? median(program->second) / limit
                                                                  : median(program->second) - limit;
            }
        } else if (comparison.measure == Measure::Seconds || comparison.measure == Measure::Milliseconds) {
            const auto program = sides.secondsPerIteration.find(programSide);
            measured = measured && program != sides.secondsPerIteration.end() && !program->second.empty();
            if (measured)
                figure = median(program->second) * (comparison.measure == Measure::Milliseconds ? 1000 : 1);
        } else {
            measured = measured && !sides.bytesPerRow.empty();
            if (measured)
                figure = median(sides.bytesPerRow);
        }
        const int decimals = comparison.measure == Measure::Ratio          ? 2
                             : comparison.measure == Measure::Seconds      ? 3
                             : comparison.measure == Measure::SecondsMore  ? 3
                             : comparison.measure == Measure::Milliseconds ? 1
                                                                           : 0;
        if (!comparison.target) {
            // Information only: it neither passes nor fails.
            if (measured)
                std::fprintf(out, "RESULT %s %s=%.*f information, not a target\n", comparison.name.c_str(),
                             label, decimals, figure);
            else
                std::fprintf(out, "RESULT %s %s=error information, not a target\n", comparison.name.c_str(),
                             label);
            continue;
        }
        const double target = *comparison.target;
        // A comparison with a target that could not be measured fails and makes the whole result
        // false.
        const bool pass = measured && figure <= target;
        allPass = allPass && pass;
        if (measured)
            std::fprintf(out, "RESULT %s %s=%.*f target<=%g %s\n", comparison.name.c_str(), label, decimals,
                         figure, target, pass ? "ok" : "FAIL");
        else
            std::fprintf(out, "RESULT %s %s=error target<=%g FAIL\n", comparison.name.c_str(), label, target);
    }
    // Flushed so the RESULT lines are out before the caller goes on.
    std::fflush(out);
    return allPass;
}

}  // namespace qmel::bench
