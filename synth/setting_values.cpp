#include "synth/setting_values.h"

#include "synth/numeric.h"

namespace synth {

double GetSetting(const SynthState& s, const settings::Setting& row) {
  if (row.field == settings::Field::Note) return s.Note;
  if (row.field == settings::Field::Counter) return s.TypeCounter[row.oscillator];
  const Oscillator& o = *s.Oscillators(row.oscillator);
  switch (row.field) {
    case settings::Field::Wave:
      return o.Wave;
    case settings::Field::Freq:
      return o.Freq;
    case settings::Field::Ampl:
      return o.Ampl;
    case settings::Field::Phase:
      return o.Phase;
    default:
      return 0.0;
  }
}

void SetSetting(SynthState& s, const settings::Setting& row, double value) {
  if (row.field == settings::Field::Note) {
    s.Note = TruncSaturate32(value);
    return;
  }
  if (row.field == settings::Field::Counter) {
    s.TypeCounter[row.oscillator] = TruncSaturate32(value);
    return;
  }
  Oscillator& o = *s.Oscillators(row.oscillator);
  switch (row.field) {
    case settings::Field::Wave:
      o.Wave = TruncSaturate32(value);
      break;
    case settings::Field::Freq:
      o.Freq = static_cast<float>(value);
      break;
    case settings::Field::Ampl:
      o.Ampl = static_cast<float>(value);
      break;
    case settings::Field::Phase:
      o.Phase = static_cast<float>(value);
      break;
    default:
      break;
  }
}

}  // namespace synth
