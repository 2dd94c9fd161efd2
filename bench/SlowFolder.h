#pragma once

// A folder on a slow network-like file system: slowfs (the journeys' FUSE
// file system), 10,000 ROM names whose listing gives no types, 2 ms a
// request, mounted afresh for every run so that nothing is cached. The
// program's browser shows it; `ls -l`, which looks at every name too, is
// the baseline. Needs root and /dev/fuse, else the runs are skipped.

#include <benchmark/benchmark.h>

namespace qmel::bench {

void slowFolder10k(benchmark::State& state);
void slowFolder10kLsLong(benchmark::State& state);

}  // namespace qmel::bench
