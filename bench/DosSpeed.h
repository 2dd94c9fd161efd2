#pragma once

// dos_speed: a CPU-bound real-mode DOS program (bench/dosspeed.asm) as
// dboy.exe, started through QMel's own start, against the same program run
// in DOSBox directly at its fastest (core=dynamic, cycles=max). Each side is
// timed from the start to the moment the file the program writes at its end
// appears. Headless: SDL without screen or sound, a private HOME.

#include <benchmark/benchmark.h>

namespace qmel::bench {

void dosSpeed(benchmark::State& state);
void dosSpeedBaseline(benchmark::State& state);

}  // namespace qmel::bench
