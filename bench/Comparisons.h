#pragma once

// Collects what each run measured and turns it into one RESULT line per
// comparison: the median time of the program's side over the median time of
// its baseline, or an absolute figure where there is no baseline.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qmel::bench {

// Ratio: the program's median time over its baseline's; Seconds and
// Milliseconds: the program side's median time itself, for a goal in time;
// SecondsMore: how much longer the program's median time is than its
// baseline's; BytesPerRow: memory per file row.
enum class Measure { Ratio, Seconds, Milliseconds, SecondsMore, BytesPerRow };

inline constexpr const char* programSide = "program";
inline constexpr const char* baselineSide = "baseline";

struct Comparison {
    std::string name;
    Measure measure;
    // The largest figure that passes; none for a figure given as information.
    std::optional<double> target;
    // The runs compared, by their names' first part (the comparison's name
    // when empty), and the baseline's side within them.
    std::string group = {};
    std::string baseline = baselineSide;
};
inline constexpr const char* bytesPerRowCounter = "bytes_per_row";

// "file_list_100k/program/round:3"
std::string runName(const std::string& comparison, const char* side, int round);

class ComparisonReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal: in a log each RESULT line must stand clean.
    ComparisonReporter();
    void ReportRuns(const std::vector<Run>& runs) override;

    // Prints the RESULT lines of the comparisons that ran; true when all that
    // have a target pass.
    bool printResults(const std::vector<Comparison>& comparisons, std::FILE* out) const;

private:
    struct Sides {
        std::map<std::string, std::vector<double>> secondsPerIteration;  // by side
        std::vector<double> bytesPerRow;
        bool failed = false;
    };
    std::map<std::string, Sides> byComparison_;
};

}  // namespace qmel::bench
