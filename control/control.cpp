/*
 * Turns key presses into changes of synth::Settings and the waveform counters, and carries out the
 * gate, silence, restart and readout commands. ApplyKey steps every table row whose up or down key
 * matches, and sets a note for the note keys. It then wraps the counters into range and copies
 * them into the oscillators' waves. Last, it sets amplitudes, frequencies and phases to 0 when
 * they are at or below 0.0001. Settle runs the same pass with no key, and Restart resets the
 * settings but keeps the gate.
 */
#include "control/control.h"

#include <cstdint>

#include "settings/setting_table.h"
#include "synth/setting_values.h"

namespace control {

namespace {

// Note arithmetic wraps instead of overflowing: 'a' has no upper limit.
std::int32_t AddWrapping(std::int32_t a, std::int32_t b) {
  // Unsigned addition wraps modulo 2^32; converted back, 2147483647 + 1 gives -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

void Clamp(synth::Shared<float>& field) {
  // 0.00005 and -1 both become 0, and so does NaN, because any comparison with it is false.
  if (!(static_cast<double>(field) > 0.0001)) field = 0.0f;  // NaN too
}

// Note keys set an absolute note number rather than stepping it.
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
void Step(synth::Settings& s, synth::WaveCounters& counters, const settings::Setting& row, int direction) {
  switch (row.field) {
    case settings::Field::Note:
      s.Note = AddWrapping(s.Note, direction);
      break;
    case settings::Field::Counter: {
      std::int32_t& counter = counters[static_cast<std::size_t>(row.oscillator)];
      counter += direction;
      if (counter < 1) counter = settings::WaveCount;
      break;
    }
    default:
      // Other fields are read, moved by direction times the row's step, and written back; going
      // down from 0.5 with a step of 0.1 gives 0.4.
      synth::SetSetting(s, counters, row, synth::GetSetting(s, counters, row) + direction * row.step);
  }
}

}  // namespace

bool ApplyKey(synth::Settings& s, synth::WaveCounters& counters, int key) {
  bool bound = false;
  for (const settings::Setting& row : settings::Table) {
    // A key bound to several rows steps all of them.
    if (row.up && key == row.up) Step(s, counters, row, 1), bound = true;
    if (row.down && key == row.down) Step(s, counters, row, -1), bound = true;
  }
  // A note key is applied after any row steps, so its note wins.
  if (const int note = NoteFor(key); note >= 0) s.Note = note, bound = true;

  // Pairs with Step's wrap: going up from WaveCount gives 1.
  for (std::int32_t& counter : counters)
    if (counter > settings::WaveCount) counter = 1;
  // After every key, not only the counter keys.
  for (int i = 0; i < synth::OscillatorCount; ++i) {
    const std::int32_t counter = counters[static_cast<std::size_t>(i)];
    // A counter of 0, as left by Restart, leaves that oscillator's Wave as it is.
    if (counter >= 1 && counter <= settings::WaveCount) s.Oscillator(i).Wave = counter;
  }

  for (synth::OscillatorSettings* o : s.All()) Clamp(o->Ampl);
  for (synth::OscillatorSettings* o : s.All()) Clamp(o->Freq);
  for (synth::OscillatorSettings* o : s.All()) Clamp(o->Phase);
  s.Clamps = s.Clamps + 1;  // OSC1's frequency too, which the voice holds
  return bound;
}

// Also true for the Note rows' step keys; key 0 is excluded, since a row uses 0 for having no key.
bool NoteKey(int key) {
  if (NoteFor(key) >= 0) return true;
  for (const settings::Setting& row : settings::Table)
    if (row.field == settings::Field::Note && key != 0 && (key == row.up || key == row.down)) return true;
  return false;
}

// Any nonzero gate becomes 0, and 0 becomes 1.
void ToggleGate(synth::Settings& s) { s.Gate = s.Gate != 0 ? 0 : 1; }

void SilenceAll(synth::Settings& s, Notes& notes) {
  s.Gate = 1;
  notes.Silence(s);
}

void Settle(synth::Settings& s, synth::WaveCounters& counters) { ApplyKey(s, counters, 0); }  // 0 is bound to nothing

void Restart(synth::Settings& s, synth::WaveCounters& counters) {
  // The gate survives the reset, and the counters are zeroed so none overrides a wave until a
  // counter key is pressed.
  const std::int32_t gate = s.Gate;
  synth::CopySettings(synth::Settings(), s);
  s.Gate = gate;
  counters = {};
  s.Restarts = s.Restarts + 1;
}

void PrintReadout(const synth::Settings& s, const synth::Readout& r, std::FILE* out) {
  // OSC1's frequency comes from ShownFrequency rather than its setting, both on the Note line and
  // in the first row.
  const float osc1_freq = synth::ShownFrequency(s, r);
  std::fprintf(out, "Note [%d] -> [%f]\n", static_cast<int>(s.Note), static_cast<double>(osc1_freq));
  for (int i = 0; i < synth::OscillatorCount; ++i) {
    const synth::OscillatorSettings& o = s.Oscillator(i);
    const synth::Readout::Osc& a = r.osc[i];
    std::fprintf(out, "Freq [%3.3f] Ampl [%3.3f] Phase [%3.3f] - AFreq [%3.3f] AAmpl [%3.3f] APhase [%3.3f]  \n",
                 static_cast<double>(i == 0 ? osc1_freq : float(o.Freq)), static_cast<double>(o.Ampl),
                 static_cast<double>(o.Phase), static_cast<double>(a.AFreq), static_cast<double>(a.AAmpl),
                 static_cast<double>(a.APhase));
  }
}

}  // namespace control
