// Speed of the voice and of one whole block as the program computes it.
//
// Floor: five libm sin calls, what one audio step costs at least when every
// oscillator plays a sine. Targets (shown, not asserted): StepVoice within
// 1.3 x the floor; a 512-frame block with its scope pass under 10 % of the
// block's 11.6 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "audio/fsound.h"
#include "audio/render_block.h"
#include "scope/canvas.h"
#include "synth/stream_format.h"
#include "synth/voice.h"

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

void AllModulatorsOn(synth::SynthState& s) {
  s.LFO1.Freq = 2.0f;
  s.LFO1.Ampl = 0.5f;
  s.LFO2.Freq = 0.3f;
  s.LFO2.Ampl = 0.2f;
  s.LFO3.Freq = 3.0f;
  s.LFO3.Ampl = 0.3f;
  s.LFO4.Freq = 2.0f;
  s.LFO4.Ampl = 0.1f;
}

void StepVoice(benchmark::State& state) {
  synth::SynthState s;
  if (state.range(0)) AllModulatorsOn(s);
  for (auto _ : state) benchmark::DoNotOptimize(synth::StepVoice(s, true));
}
BENCHMARK(StepVoice)->ArgName("modulators")->Arg(0)->Arg(1);

// One block with its scope pass on an off-screen surface. While the settings
// stay put the pass redraws the last picture; "changing" moves a setting
// before every block, as a held key would, so every pass is computed.
void RenderBlock(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  const bool changing = state.range(2);
  synth::SynthState s;
  if (state.range(1)) AllModulatorsOn(s);
  scope::PictureBuffer picture;
  std::vector<std::int16_t> block(2 * static_cast<size_t>(frames));
  float phase = 1.0f;
  for (auto _ : state) {
    if (changing) s.OSC1.Phase = (phase = phase == 1.0f ? 0.5f : 1.0f);
    audio::RenderBlockFor(s, &picture.canvas(), block.data(), frames * 4);
  }
  state.counters["block_ms"] = frames * 1000.0 / synth::SampleRate;
}
BENCHMARK(RenderBlock)
    ->ArgNames({"frames", "modulators", "changing"})
    ->ArgsProduct({{128, 256, synth::BlockFrames, 1024, 8192}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

signed char Discard(FSOUND_STREAM*, void* buffer, int length, void*) {
  std::memset(buffer, 0, static_cast<std::size_t>(length));
  return 1;
}

// The silent output's pace against the monotonic clock over two seconds:
// the counter `pace` is 1.0 when it plays exactly SampleRate frames a second.
void SilentOutputPace(benchmark::State& state) {
  for (auto _ : state) {
    FSOUND_SetOutput(audio::OutputNoSound);
    FSOUND_SetDriver(0);
    FSOUND_Init(synth::SampleRate, 32, 0);
    FSOUND_STREAM* stream =
        FSOUND_Stream_Create(Discard, synth::StreamBytes, synth::StreamMode, synth::SampleRate, nullptr);
    FSOUND_Stream_Play(0, stream);
    while (audio::StreamFrames(stream) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto first = audio::StreamFrames(stream);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double frames = static_cast<double>(audio::StreamFrames(stream) - first);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["pace"] = frames / seconds / synth::SampleRate;
    state.counters["underflows"] = static_cast<double>(audio::StreamUnderflows(stream));
    FSOUND_Close();
  }
}
BENCHMARK(SilentOutputPace)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Prints the ratios that the targets are about, from the same run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) ns_[r.benchmark_name()] = r.GetAdjustedRealTime() * Scale(r.time_unit);
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double floor = ns_["FiveSines"];
    std::printf("\n");
    for (const char* name : {"StepVoice/modulators:0", "StepVoice/modulators:1"})
      if (ns_.count(name) && floor > 0)
        std::printf("%-28s %6.1f ns  = %.2f x the five-sin floor (%.1f ns; target 1.3 x)\n", name, ns_[name],
                    ns_[name] / floor, floor);
    for (int frames : {256, synth::BlockFrames, 1024, 8192})
      for (int on : {0, 1})
        for (int changing : {0, 1}) {
          const std::string name = "RenderBlock/frames:" + std::to_string(frames) +
                                   "/modulators:" + std::to_string(on) + "/changing:" + std::to_string(changing);
          if (!ns_.count(name)) continue;
          const double block_ns = frames * 1e9 / synth::SampleRate;
          std::printf("%-51s %6.3f ms = %5.1f %% of the block's %.1f ms%s\n", name.c_str(), ns_[name] / 1e6,
                      100.0 * ns_[name] / block_ns, block_ns / 1e6,
                      frames == synth::BlockFrames ? " (target 10 %)" : "");
        }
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
