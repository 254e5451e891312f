#include "control/control.h"

#include <cstdint>

#include "settings/setting_table.h"
#include "synth/setting_values.h"

namespace control {

namespace {

// Note arithmetic wraps instead of overflowing: 'a' has no upper limit.
std::int32_t AddWrapping(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

void Clamp(synth::Shared<float>& field) {
  if (!(static_cast<double>(field) > 0.0001)) field = 0.0f;  // NaN too
}

int NoteFor(int key) {
  switch (key) {
    case 'w':
      return 61;
    case 'x':
      return 63;
    case 'c':
      return 65;
    case 'v':
      return 66;
    case 'b':
      return 68;
    case 'n':
      return 70;
    case ',':
      return 71;
    case ';':
      return 72;
    default:
      return -1;
  }
}

// One key press on a row: a step up or down. Notes wrap; the waveform
// counters step by one, and stepping OSC1's below 1 gives 5.
void Step(synth::SynthState& s, const settings::Setting& row, int direction) {
  switch (row.field) {
    case settings::Field::Note:
      s.Note = AddWrapping(s.Note, direction);
      break;
    case settings::Field::Counter: {
      std::int32_t& counter = s.TypeCounter[row.oscillator];
      counter += direction;
      if (counter < 1) counter = settings::WaveCount;
      break;
    }
    default:
      synth::SetSetting(s, row, synth::GetSetting(s, row) + direction * row.step);
  }
}

}  // namespace

bool ApplyKey(synth::SynthState& s, int key) {
  bool bound = false;
  for (const settings::Setting& row : settings::Table) {
    if (row.up && key == row.up) Step(s, row, 1), bound = true;
    if (row.down && key == row.down) Step(s, row, -1), bound = true;
  }
  if (const int note = NoteFor(key); note >= 0) s.Note = note, bound = true;

  for (std::int32_t& counter : s.TypeCounter)
    if (counter > settings::WaveCount) counter = 1;
  // After every key, not only the counter keys.
  for (int i = 0; i < synth::OscillatorCount; ++i)
    if (s.TypeCounter[i] >= 1 && s.TypeCounter[i] <= settings::WaveCount) s.Oscillators(i)->Wave = s.TypeCounter[i];

  for (int i = 0; i < synth::OscillatorCount; ++i) Clamp(s.Oscillators(i)->Ampl);
  for (int i = 0; i < synth::OscillatorCount; ++i) Clamp(s.Oscillators(i)->Freq);
  for (int i = 0; i < synth::OscillatorCount; ++i) Clamp(s.Oscillators(i)->Phase);
  return bound;
}

void Settle(synth::SynthState& s) { ApplyKey(s, 0); }  // 0 is bound to nothing

void PrintReadout(const synth::SynthState& s, std::FILE* out) {
  std::fprintf(out, "Note [%d] -> [%f]\n", static_cast<int>(s.Note), static_cast<double>(s.OSC1.Freq));
  for (const synth::Oscillator* o : s.All()) o->PrintLine(out);
}

}  // namespace control
