#pragma once

// A DOS dboy.exe started by StartClick in a folder of many long-named ROMs.
// The launcher's own part: from StartClick until DOSBox has been executed (a
// stand-in that exits at once takes DOSBox's place), in a folder where the
// ROM's link can be made and in one where it cannot. And, as information,
// the whole time until the DOS program under real, headless DOSBox has
// opened its ROM, which DOSBox's own reading of the folder dominates.

#include <benchmark/benchmark.h>

namespace qmel::bench {

void dosStart30kWritable(benchmark::State& state);
void dosStart30kReadOnly(benchmark::State& state);
// Skipped with an error when DOSBox or the DOS program is missing.
void dosOpen1k(benchmark::State& state);
void dosOpen10k(benchmark::State& state);
void dosOpen30k(benchmark::State& state);

void cleanUpDosStart();

}  // namespace qmel::bench
