/*
 * Reads or writes the field that a table row names. Note and Gate are tested first, then the
 * playing fields, then the counter and the oscillator fields chosen by row.oscillator.
 * Whole-number fields are truncated and saturated; floats are rounded to the nearest float.
 */
#include "synth/setting_values.h"

#include "synth/numeric.h"

namespace synth {

namespace {

// The float fields that belong to no oscillator, or null (for Settings and
// const Settings alike).
template <typename S>
auto PlayingField(S& s, settings::Field field) -> decltype(&s.Attack) {
  // The same switch serves both const and mutable Settings; the return type follows the constness
  // of S.
  switch (field) {
    case settings::Field::Attack:
      return &s.Attack;
    case settings::Field::Decay:
      return &s.Decay;
    case settings::Field::Sustain:
      return &s.Sustain;
    case settings::Field::Release:
      return &s.Release;
    case settings::Field::Velocity:
      return &s.Velocity;
    case settings::Field::Bend:
      return &s.Bend;
    default:
      return nullptr;
  }
}

}  // namespace

double GetSetting(const Settings& s, const WaveCounters& counters, const settings::Setting& row) {
  if (row.field == settings::Field::Note) return s.Note;
  if (row.field == settings::Field::Gate) return s.Gate;
  if (const Shared<float>* f = PlayingField(s, row.field)) return *f;
  // For counter and oscillator rows, row.oscillator must lie between 0 and OscillatorCount - 1,
  // since it indexes std::array without a check.
  const auto i = static_cast<std::size_t>(row.oscillator);
  if (row.field == settings::Field::Counter) return counters[i];
  const OscillatorSettings& o = s.Oscillator(row.oscillator);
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
      // A field that names nothing readable gives 0.
      return 0.0;
  }
}

void SetSetting(Settings& s, WaveCounters& counters, const settings::Setting& row, double value) {
  if (row.field == settings::Field::Note) {
    // Saturation keeps a huge or NaN value defined: 1e12 gives INT32_MAX, and NaN gives 0.
    s.Note = TruncSaturate32(value);
    return;
  }
  if (row.field == settings::Field::Gate) {
    // Any value that truncates to a nonzero number opens the gate: 0.9 gives 0, and -1.7 gives 1.
    s.Gate = TruncSaturate32(value) != 0 ? 1 : 0;
    return;
  }
  if (Shared<float>* f = PlayingField(s, row.field)) {
    *f = static_cast<float>(value);
    return;
  }
  const auto i = static_cast<std::size_t>(row.oscillator);
  if (row.field == settings::Field::Counter) {
    counters[i] = TruncSaturate32(value);
    return;
  }
  OscillatorSettings& o = s.Oscillator(row.oscillator);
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
