// The LV2 plugin's run() for one host block, beside RenderBlock (bench.cpp),
// the program's block: the same voice, plus the controls read, the MIDI
// sequence walked and the floats written.
#include <benchmark/benchmark.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "combination_sweep.h"
#include "lv2/instance.h"
#include "lv2/ports.h"
#include "synth/units.h"
#include "synth/setting_values.h"
#include "synth/voice.h"

namespace {

// The URID map callback, with the handle being the std::map: emplace keeps the id a URI already
// has, or else gives it size+1. So the first URI gets 1, the second 2, and asking for the first
// again returns 1.
LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri) {
  auto& ids = *static_cast<std::map<std::string, LV2_URID>*>(handle);
  return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
}

// Controls start at the default Settings. With range(1) set, each Freq control becomes 0.5 times
// its oscillator index, so oscillator 2 gets 1.0. With range(2) set, OSC1's waveform becomes
// noise.
void PluginRun(benchmark::State& state) {
  const auto frames = static_cast<std::uint32_t>(state.range(0));
  std::map<std::string, LV2_URID> ids;
  LV2_URID_Map map{&ids, Map};
  plugin::Instance instance(44100, &map, nullptr);
  std::vector<float> controls(plugin::ControlCount), left(frames), right(frames);
  const synth::Settings start;  // the controls start where the voice starts
  const synth::WaveCounters counters{};
  for (std::uint32_t i = 0; i < plugin::ControlCount; ++i) {
    const settings::Setting& c = plugin::ControlSetting(i);
    controls[i] = static_cast<float>(synth::GetSetting(start, counters, c));
    // With modulators on, oscillator 0's Freq control is set to 0.
    if (c.field == settings::Field::Freq && state.range(1)) controls[i] = 0.5f * c.oscillator;
    if (c.field == settings::Field::Wave && c.oscillator == 0 && state.range(2)) controls[i] = synth::WaveNoise;
    instance.Connect(plugin::FirstControl + i, &controls[i]);
  }
  // Four zeroed 64-bit words give an 8-byte-aligned buffer large enough for the sequence header.
  // Clearing it leaves an empty sequence, so each Run walks no MIDI events.
  std::uint64_t sequence[4] = {};
  auto* midi = reinterpret_cast<LV2_Atom_Sequence*>(sequence);
  // The type comes from the same table the instance maps through, so it matches the instance's
  // sequence URID.
  midi->atom.type = Map(&ids, LV2_ATOM__Sequence);
  lv2_atom_sequence_clear(midi);
  instance.Connect(plugin::MidiIn, midi);
  instance.Connect(plugin::OutLeft, left.data());
  instance.Connect(plugin::OutRight, right.data());
  // Only Run is timed; the output buffers are reused on every block.
  for (auto _ : state) instance.Run(frames);
  // The block's real-time length, for comparing with the measured time: 512 frames gives about
  // 11.6 ms.
  state.counters["block_ms"] = frames * 1000.0 / 44100;
}
BENCHMARK(PluginRun)
    ->ArgNames({"frames", "modulators", "noise"})
    ->ArgsProduct({{64, 128, 512}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The plugin's run() over every waveform combination (combination_sweep.h):
// the controls set as the renderer's settings, LFO1's amplitude moved
// through its port before each block.
class PluginPlayer : public bench_sweep::Player {
 public:
  // ids_ is declared before map_, so map_ holds the address of a member that already exists.
  explicit PluginPlayer(std::uint32_t frames)
      : map_{&ids_, Map}, controls_(plugin::ControlCount), left_(frames), right_(frames), frames_(frames) {}
  // Each combination gets a fresh instance, so nothing from the previous combination's voice
  // carries over; the old instance is released when instance_ is replaced.
  void Start(const int waves[synth::OscillatorCount]) override {
    synth::Settings start;
    bench_sweep::AllModulatorsOn(start);
    for (int i = 0; i < synth::OscillatorCount; ++i) start.Oscillator(i).Wave = waves[i];
    const synth::WaveCounters counters{};
    instance_ = std::make_unique<plugin::Instance>(synth::SampleRate, &map_, nullptr);
    for (std::uint32_t i = 0; i < plugin::ControlCount; ++i) {
      const settings::Setting& c = plugin::ControlSetting(i);
      controls_[i] = static_cast<float>(synth::GetSetting(start, counters, c));
      // Records which control holds oscillator 1's amplitude, for Block to move.
      if (c.oscillator == 1 && c.field == settings::Field::Ampl) moved_ = i;
      instance_->Connect(plugin::FirstControl + i, &controls_[i]);
    }
    // The same buffer is cleared again for the new instance, leaving an empty sequence.
    auto* midi = reinterpret_cast<LV2_Atom_Sequence*>(sequence_);
    midi->atom.type = Map(&ids_, LV2_ATOM__Sequence);
    lv2_atom_sequence_clear(midi);
    instance_->Connect(plugin::MidiIn, midi);
    instance_->Connect(plugin::OutLeft, left_.data());
    instance_->Connect(plugin::OutRight, right_.data());
  }
  void Block(int index) override {
    // The port value changes before Run, so each block reads a new amplitude.
    controls_[moved_] = bench_sweep::MovedValue(index);
    instance_->Run(frames_);
  }

 private:
  std::map<std::string, LV2_URID> ids_;
  LV2_URID_Map map_;
  std::vector<float> controls_, left_, right_;
  std::uint64_t sequence_[4] = {};
  std::unique_ptr<plugin::Instance> instance_;
  std::uint32_t moved_ = 0;
  std::uint32_t frames_;
};

// Iterations(1) runs one whole sweep for each block size, and Sweep takes that sweep as the
// benchmark's time.
void PluginCombinations(benchmark::State& state) {
  const auto frames = static_cast<std::uint32_t>(state.range(0));
  PluginPlayer player(frames);
  bench_sweep::Sweep(state, "plugin", static_cast<int>(frames), player);
}
BENCHMARK(PluginCombinations)
    ->ArgName("frames")
    ->Arg(32)
    ->Arg(64)
    ->Arg(128)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
