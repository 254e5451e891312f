// MIDI bytes, any, fed in two runs split where the first byte says (so a
// message may straddle two calls, as on a cable), and every message applied
// to a voice: no crash, nothing printed; data bytes stay 7-bit; a message
// that may change nothing changes nothing; and every setting stays in its
// table range, as the voice holds it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "control/midi_control.h"
#include "fuzz/check.h"
#include "fuzz/silence.h"
#include "midi/midi_map.h"
#include "midi/midi_parser.h"
#include "settings/setting_table.h"
#include "synth/setting_values.h"
#include "synth/settings.h"

namespace {

// The voice's calls, in this one place.
struct Voice {
  synth::Settings settings;
  synth::WaveCounters counters{};
  control::Notes notes;
};
bool Apply(Voice& voice, const midi::MidiMessage& m) {
  return control::ApplyMidi(voice.settings, voice.counters, voice.notes, m);
}
double Value(const Voice& voice, const settings::Setting& row) {
  return synth::GetSetting(voice.settings, voice.counters, row);
}

// A row's limit as the voice holds it: floats round the table's doubles.
double Held(const settings::Setting& row, double limit) {
  const bool whole =
      row.field == settings::Field::Note || row.field == settings::Field::Wave || row.field == settings::Field::Counter;
  return whole ? limit : static_cast<double>(static_cast<float>(limit));
}

std::vector<double> Values(const Voice& voice) {
  std::vector<double> values;
  for (const settings::Setting& row : settings::Table) values.push_back(Value(voice, row));
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::Silence silence;
  if (size == 0) return 0;
  const std::size_t split = data[0] % size;
  midi::MidiParser parser;
  Voice voice;
  const auto take = [&voice](const midi::MidiMessage& m) {
    fuzz::Require(m.a < 0x80 && m.b < 0x80, "a message's data bytes are 7-bit");
    if (!midi::MayChangeSomething(m)) {
      const std::vector<double> before = Values(voice);
      fuzz::Require(!Apply(voice, m), "a message that may change nothing is not applied");
      fuzz::Require(Values(voice) == before, "a message that may change nothing leaves the settings");
      return;
    }
    Apply(voice, m);
    for (const settings::Setting& row : settings::Table) {
      const double v = Value(voice, row);
      fuzz::Require(v >= Held(row, row.min) && v <= Held(row, row.max), "MIDI keeps every setting in its range");
    }
  };
  parser.Feed(data + 1, split, take);
  parser.Feed(data + 1 + split, size - 1 - split, take);
  fuzz::Require(silence.Quiet(), "MIDI prints nothing");
  return 0;
}
