// Every waveform combination of the five oscillators (5^5 = 3,125), every
// modulator acting (nonzero frequency and amplitude), played block by block
// with a setting moved before each block, as a player turning a knob would:
// the CPU time of one block for each combination, in microseconds, and the
// five dearest kept for the report under the benchmark table.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "synth/settings.h"

namespace bench_sweep {

inline constexpr int Combinations = 3125;

// The waveforms of combination `combo` (0 to 3124), OSC1 first.
void WavesOf(int combo, int waves[synth::OscillatorCount]);

// The modulators' frequencies (hertz) and amplitudes while they all act.
void AllModulatorsOn(synth::Settings& s);

// A face of the engine played one combination at a time: Start sets one up
// (it may allocate; it is not timed), Block plays one block, moving a
// setting first (timed).
class Player {
 public:
  virtual ~Player() = default;
  virtual void Start(const int waves[synth::OscillatorCount]) = 0;
  virtual void Block(int index) = 0;
};

// The value the moved setting takes before block `index`: never the same
// twice in a row, so nothing worked out for the last block's settings holds.
float MovedValue(int index);

// Plays every combination through `player` in blocks of `frames` and keeps
// the five dearest under `face`'s name; the benchmark's own time is the
// whole sweep.
void Sweep(benchmark::State& state, const std::string& face, int frames, Player& player);

// The five dearest combinations of each sweep run, as a share of the block's period.
void PrintWorst(std::FILE* out);

}  // namespace bench_sweep
