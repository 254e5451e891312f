/*
 * Times every waveform combination through a Player and keeps the five dearest of each sweep,
 * which PrintWorst later lists as shares of the block period. A combination number is read in base
 * 5, one digit per oscillator from OSC1 up, and each digit plus one is that oscillator's wave.
 * Each combination plays WarmUp untimed blocks, then Timed blocks measured in thread CPU time, and
 * its median cost is what counts.
 */
#include "combination_sweep.h"

#include <time.h>

#include <algorithm>
#include <vector>

#include "synth/units.h"

namespace bench_sweep {

namespace {

constexpr int WarmUp = 2;  // blocks played before the timed ones
constexpr int Timed = 9;   // blocks timed per combination; the median is kept
constexpr int Kept = 5;

struct Cost {
  double us;
  int combo;
};

struct Result {
  std::string face;
  int frames;
  std::vector<Cost> worst;
};

std::vector<Result>& Results() {
  static std::vector<Result> results;
  return results;
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  // Thread CPU time leaves out the time the thread spent descheduled.
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::string Name(int combo) {
  static const char* const names[] = {"sine", "ramp", "ramp-", "pulse", "noise"};
  int waves[synth::OscillatorCount];
  WavesOf(combo, waves);
  std::string name;
  for (int i = 0; i < synth::OscillatorCount; ++i) {
    name += i == 0 ? "OSC1 " : " LFO" + std::to_string(i) + " ";
    name += names[waves[i] - 1];
  }
  return name;
}

}  // namespace

void WavesOf(int combo, int waves[synth::OscillatorCount]) {
  // Combo 7 gives 3, 2, 1, 1, 1: 7 % 5 = 2 plus one, then 7 / 5 = 1 and 1 % 5 = 1 plus one, and
  // the rest are zero plus one.
  for (int i = 0; i < synth::OscillatorCount; ++i, combo /= 5) waves[i] = 1 + combo % 5;
}

void AllModulatorsOn(synth::Settings& s) {
  s.LFO1.Freq = 2.0f;
  s.LFO1.Ampl = 0.5f;
  s.LFO2.Freq = 0.3f;
  s.LFO2.Ampl = 0.2f;
  s.LFO3.Freq = 3.0f;
  s.LFO3.Ampl = 0.3f;
  s.LFO4.Freq = 2.0f;
  s.LFO4.Ampl = 0.1f;
}

float MovedValue(int index) { return 0.5f + 0.001f * static_cast<float>(index % 64); }

void Sweep(benchmark::State& state, const std::string& face, int frames, Player& player) {
  std::vector<Cost> costs;
  for (auto _ : state) {
    costs.clear();
    for (int combo = 0; combo < Combinations; ++combo) {
      int waves[synth::OscillatorCount];
      WavesOf(combo, waves);
      player.Start(waves);
      double times[Timed];
      for (int b = 0; b < WarmUp + Timed; ++b) {
        const double start = ThreadSeconds();
        player.Block(b);
        if (b >= WarmUp) times[b - WarmUp] = ThreadSeconds() - start;
      }
      // nth_element puts the middle of the nine times at index 4, the median, without a full sort.
      std::nth_element(times, times + Timed / 2, times + Timed);
      costs.push_back({1e6 * times[Timed / 2], combo});
    }
  }
  // Sorted by falling cost; Combinations must be at least Kept for the resize and for costs[0].
  std::partial_sort(costs.begin(), costs.begin() + Kept, costs.end(),
                    [](const Cost& a, const Cost& b) { return a.us > b.us; });
  costs.resize(Kept);
  Results().push_back({face, frames, costs});
  state.counters["worst_us"] = costs[0].us;
}

void PrintWorst(std::FILE* out) {
  for (const Result& r : Results()) {
    const double period_us = r.frames * 1e6 / synth::SampleRate;
    std::fprintf(out, "\nThe five dearest combinations, %s, %d frames (a period of %.0f us):\n", r.face.c_str(),
                 r.frames, period_us);
    for (const Cost& c : r.worst)
      std::fprintf(out, "  %-64s %7.1f us = %5.1f %%\n", Name(c.combo).c_str(), c.us, 100.0 * c.us / period_us);
  }
}

}  // namespace bench_sweep
