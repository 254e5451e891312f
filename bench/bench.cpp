// Speed of the voice, of one whole block as the audio thread computes it,
// and of the scope's pass on its own thread.
//
// Floor: five libm sin calls, what one step costs one sine at a time when
// every oscillator plays a sine. Targets (shown, not asserted): a step of the
// voice computed a block at a time within 0.7 x the floor with four
// modulators and 0.4 x with the start patch; the audio thread's block after a
// key at a 64-frame period within 5 % of the block (10 % with OSC1 on noise,
// whose draws for the pass run every block). RendererCombinations and
// PluginCombinations play every waveform combination and print the five
// dearest blocks (target: at most 10 % of a 64-frame period, 20 % of a
// 32-frame one).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "combination_sweep.h"
#include "engine/render_block.h"
#include "scope/canvas.h"
#include "scope/noise_pass.h"
#include "scope/pass_draws.h"
#include "scope/scope.h"
#include "sound/fsound.h"
#include "sound/stream_format.h"
#include "synth/envelope.h"
#include "synth/units.h"
#include "synth/voice.h"
#include "synth/voice_block.h"

namespace {

// Arguments sweep the range the voice's sines see: 6.2831853 (Pos + APhase)
// with Pos from -2 to 1 and APhase near 1, about -6.3 to 12.6.
void FiveSines(benchmark::State& state) {
  double x = -6.0;
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < 5; ++i) sum += std::sin(x + 0.3 * i);
    benchmark::DoNotOptimize(sum);
    x += 1e-3;
    if (x > 11.0) x -= 17.0;
  }
}
BENCHMARK(FiveSines);

using bench_sweep::AllModulatorsOn;

// The voice one step at a time: its definition, and the way it was played
// before it was computed a block at a time.
void StepVoice(benchmark::State& state) {
  synth::Settings s;
  synth::VoiceState v;
  if (state.range(0)) AllModulatorsOn(s);
  for (auto _ : state) benchmark::DoNotOptimize(synth::StepVoice(s, v));
}
BENCHMARK(StepVoice)->ArgName("modulators")->Arg(0)->Arg(1);

// The voice a block at a time; the time shown is per step.
void VoiceBlock(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  synth::Settings s;
  synth::VoiceState v;
  if (state.range(1)) AllModulatorsOn(s);
  std::vector<float> out(static_cast<std::size_t>(frames));
  for (auto _ : state) {
    synth::RenderVoice(s, v, out.data(), frames);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(VoiceBlock)->ArgNames({"frames", "modulators"})->ArgsProduct({{64, 128}, {0, 1}});

// One block as the audio thread plays it. "changing" moves a setting before
// every block, as a held key would; "noise" puts OSC1 on noise, so the draws
// of the scope's pass are taken every block.
void RenderBlock(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  const bool changing = state.range(2);
  synth::Settings s;
  if (state.range(1)) AllModulatorsOn(s);
  if (state.range(3)) s.OSC1.Wave = synth::WaveNoise;
  scope::Latest<scope::PassInput> to_pass;
  engine::BlockRenderer renderer(s, &to_pass);
  std::vector<std::int16_t> block(2 * static_cast<size_t>(frames));
  float ampl = 0.5f;
  for (auto _ : state) {
    if (changing) s.LFO1.Ampl = (ampl = ampl == 0.5f ? 0.25f : 0.5f);
    renderer.Render(block.data(), frames);
  }
  state.counters["block_ms"] = frames * 1000.0 / synth::SampleRate;
}
BENCHMARK(RenderBlock)
    ->ArgNames({"frames", "modulators", "changing", "noise"})
    ->ArgsProduct({{64, 128, 256, sound::BlockFrames}, {0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The renderer's block over every waveform combination (combination_sweep.h).
class RendererPlayer : public bench_sweep::Player {
 public:
  explicit RendererPlayer(int frames) : block_(2 * static_cast<std::size_t>(frames)), frames_(frames) {}
  void Start(const int waves[synth::OscillatorCount]) override {
    s_ = synth::Settings();
    AllModulatorsOn(s_);
    for (int i = 0; i < synth::OscillatorCount; ++i) s_.Oscillator(i).Wave = waves[i];
    renderer_ = std::make_unique<engine::BlockRenderer>(s_, &to_pass_);
  }
  void Block(int index) override {
    s_.LFO1.Ampl = bench_sweep::MovedValue(index);
    renderer_->Render(block_.data(), frames_);
  }

 private:
  synth::Settings s_;
  scope::Latest<scope::PassInput> to_pass_;
  std::unique_ptr<engine::BlockRenderer> renderer_;
  std::vector<std::int16_t> block_;
  int frames_;
};

void RendererCombinations(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  RendererPlayer player(frames);
  bench_sweep::Sweep(state, "renderer", frames, player);
}
BENCHMARK(RendererCombinations)
    ->ArgName("frames")
    ->Arg(32)
    ->Arg(64)
    ->Arg(128)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The draws of the scope's pass alone, as the audio thread takes them after
// a block whose settings stood still, or with LFO1's amplitude (moving 1)
// or OSC1's frequency, as a note key moves it (moving 2), moved before
// each; the time shown is per pass step. Cases: 0, one noise
// modulator; 1, three noise modulators and OSC1 on a sine; 2, OSC1 on noise
// under sine modulators; 3, OSC1 on noise following LFO1 and LFO2 on noise;
// 4, every oscillator on noise; 5, OSC1 on noise under LFO1 on a pulse.
void PassDrawsWalk(benchmark::State& state) {
  static const int cases[][synth::OscillatorCount] = {{1, 1, 1, 5, 1}, {1, 1, 5, 5, 5}, {5, 1, 1, 1, 1},
                                                      {5, 5, 5, 1, 1}, {5, 5, 5, 5, 5}, {5, 4, 3, 2, 1}};
  synth::Settings s;
  AllModulatorsOn(s);
  for (int i = 0; i < synth::OscillatorCount; ++i) s.Oscillator(i).Wave = cases[state.range(0)][i];
  synth::VoiceState v;
  scope::PassInput in = scope::PassInputOf(s, v);
  scope::PassDraws draws;
  synth::RandomSource random;
  int index = 0;
  for (auto _ : state) {
    if (state.range(1) == 1) in.osc[1].Ampl = bench_sweep::MovedValue(index++);
    if (state.range(1) == 2) in.osc[0].Freq = 440.0f * bench_sweep::MovedValue(index++);
    in.random = random.State;
    draws.Advance(in, random);
  }
  benchmark::DoNotOptimize(random.State);
  state.SetItemsProcessed(state.iterations() * scope::PassSteps);
}
BENCHMARK(PassDrawsWalk)
    ->ArgNames({"case", "moving"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

// The gate and envelope over one block of voice outputs, a note held: in
// its sustain, or in an attack too long to end within the run.
void EnvelopeBlock(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  synth::Settings s;
  s.Gate = 1;
  s.Attack = state.range(1) ? 1e6f : 0.0f;
  s.Held = 1;
  s.Strikes = 1;
  synth::Envelope envelope;
  std::vector<float> level(static_cast<size_t>(frames), 0.5f);
  for (auto _ : state) {
    envelope.Apply(s, synth::SampleRate, level.data(), frames);
    benchmark::DoNotOptimize(level.data());
  }
}
BENCHMARK(EnvelopeBlock)->ArgNames({"frames", "attack"})->ArgsProduct({{64, 128}, {0, 1}});

// The scope's pass with its picture, on the pass's own thread.
void ScopePass(benchmark::State& state) {
  synth::Settings s;
  if (state.range(0)) AllModulatorsOn(s);
  if (state.range(1)) s.OSC1.Wave = synth::WaveNoise;
  scope::PictureBuffer picture;
  const scope::PassInput in = scope::PassInputOf(s, synth::VoiceState());
  for (auto _ : state) benchmark::DoNotOptimize(scope::DrawScope(in, &picture.canvas()));
}
BENCHMARK(ScopePass)->ArgNames({"modulators", "noise"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The pass as the pass's thread draws it 60 times a second with OSC1 on
// noise: the noise pass, a new random state each picture, clearing the spans
// the picture before drew in the same buffer.
void NoisePass(benchmark::State& state) {
  synth::Settings s;
  if (state.range(0)) AllModulatorsOn(s);
  s.OSC1.Wave = synth::WaveNoise;
  scope::PictureBuffer picture;
  scope::RowMarks drawn{};
  scope::NoisePass pass;
  synth::VoiceState v;
  for (auto _ : state) {
    v.Random.Next();
    benchmark::DoNotOptimize(pass.Draw(scope::PassInputOf(s, v), &picture.canvas(), &drawn));
  }
}
BENCHMARK(NoisePass)->ArgName("modulators")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

signed char Discard(FSOUND_STREAM*, void* buffer, int length, void*) {
  std::memset(buffer, 0, static_cast<std::size_t>(length));
  return 1;
}

// The silent output's pace against the monotonic clock over two seconds:
// the counter `pace` is 1.0 when it plays exactly SampleRate frames a second.
void SilentOutputPace(benchmark::State& state) {
  for (auto _ : state) {
    FSOUND_SetOutput(sound::OutputNoSound);
    FSOUND_SetDriver(0);
    FSOUND_Init(synth::SampleRate, 32, 0);
    FSOUND_STREAM* stream =
        FSOUND_Stream_Create(Discard, sound::StreamBytes, sound::StreamMode, synth::SampleRate, nullptr);
    FSOUND_Stream_Play(0, stream);
    while (sound::StreamFrames(stream) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto first = sound::StreamFrames(stream);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double frames = static_cast<double>(sound::StreamFrames(stream) - first);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["pace"] = frames / seconds / synth::SampleRate;
    state.counters["underflows"] = static_cast<double>(sound::StreamUnderflows(stream));
    FSOUND_Close();
  }
}
BENCHMARK(SilentOutputPace)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Prints the ratios that the targets are about, from the same run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // One figure per benchmark: the run itself, or with --benchmark_repetitions
    // the median of the runs, which a machine that stalls now and then disturbs less.
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && !medians_.count(r.run_name.str()))
        ns_[r.run_name.str()] = r.GetAdjustedRealTime() * Scale(r.time_unit);
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        ns_[r.run_name.str()] = r.GetAdjustedRealTime() * Scale(r.time_unit);
        medians_.insert(r.run_name.str());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double floor = ns_["FiveSines"];
    std::printf("\n");
    for (int on : {0, 1}) {
      const std::string step = "StepVoice/modulators:" + std::to_string(on);
      const std::string block = "VoiceBlock/frames:128/modulators:" + std::to_string(on);
      if (floor <= 0 || !ns_.count(step) || !ns_.count(block)) continue;
      const double per_step = ns_[block] / 128;
      std::printf(
          "modulators %d: one step at a time %5.1f ns = %.2f x, a block at a time %5.1f ns = %.2f x "
          "the five-sin floor (%.1f ns; target %.1f x)\n",
          on, ns_[step], ns_[step] / floor, per_step, per_step / floor, floor, on ? 0.7 : 0.4);
    }
    for (int frames : {64, 128, 256, sound::BlockFrames})
      for (int on : {0, 1})
        for (int noise : {0, 1})
          for (int changing : {0, 1}) {
            const std::string name = "RenderBlock/frames:" + std::to_string(frames) +
                                     "/modulators:" + std::to_string(on) + "/changing:" + std::to_string(changing) +
                                     "/noise:" + std::to_string(noise);
            if (!ns_.count(name)) continue;
            const double block_ns = frames * 1e9 / synth::SampleRate;
            std::printf("%-60s %7.1f us = %5.2f %% of the block's %.2f ms%s\n", name.c_str(), ns_[name] / 1e3,
                        100.0 * ns_[name] / block_ns, block_ns / 1e6,
                        frames == 64 && changing ? (noise ? " (target 10 %)" : " (target 5 %)") : "");
          }
    bench_sweep::PrintWorst(stdout);
  }

 private:
  static double Scale(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond:
        return 1e9;
      case benchmark::kMillisecond:
        return 1e6;
      case benchmark::kMicrosecond:
        return 1e3;
      default:
        return 1.0;
    }
  }
  std::map<std::string, double> ns_;
  std::set<std::string> medians_;
};

// The ratios are printed under the console table; any other format
// (--benchmark_format=json or csv) is Google Benchmark's own, untouched, and
// --benchmark_out works with either.
bool ConsoleFormat(int argc, char** argv) {
  bool console = true;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0) console = std::strcmp(argv[i] + 19, "console") == 0;
  return console;
}

}  // namespace

int main(int argc, char** argv) {
  const bool console = ConsoleFormat(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (console) {
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}
