/*
 * Steps the voice one sample at a time. StepVoice carries out pending requests, then ticks LFO4
 * down to LFO1 on the voice's random source. It then loads OSC1, gives it the Freq of the previous
 * step, applies the four modulations and ticks OSC1. VoiceState caches the frequency that NoteFreq
 * computes and counts the requests that TakeRequests has matched against Settings.
 */
#include "synth/voice.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "synth/wave.h"

namespace synth {

namespace {
constexpr double NoteZeroFreq = 8.1757989;                                  // note -11, in hertz
constexpr double MaxBend = settings::Find(-1, settings::Field::Bend)->max;  // semitones

bool Active(const Oscillator& lfo) { return Acts(lfo.AAmpl, lfo.AFreq); }

// The start note, from the settings table.
std::int32_t StartNote() {
  for (const settings::Setting& row : settings::Table)
    if (row.field == settings::Field::Note) return static_cast<std::int32_t>(row.start);
  // With no Note row in the table, the start note is 0.
  return 0;
}
}  // namespace

VoiceState::VoiceState() : Freq(StartFrequency()) {}

float VoiceState::NoteFreq(std::int32_t note, double bend) {
  // HaveCachedNote makes the first call compute even for note 0 and bend 0.
  if (!HaveCachedNote || note != CachedNote || bend != CachedBend) {
    CachedFreq = NoteFrequency(note, bend);
    CachedNote = note;
    CachedBend = bend;
    HaveCachedNote = true;
  }
  return CachedFreq;
}

float NoteFrequency(std::int32_t note, double bend) {
  const double semitones = static_cast<double>(note) + 11;
  // Note 58 gives 69 semitones: 8.1757989 * 2^5.75, about 440 Hz.
  if (bend == 0.0) return static_cast<float>(NoteZeroFreq * std::pow(2.0, semitones / 12));
  return static_cast<float>(NoteZeroFreq * std::pow(2.0, (semitones + bend) / 12));
}

double BendOf(const Settings& s) {
  const double wheel = s.Wheel, range = s.Bend;
  // The negated tests also reject NaN. A wheel of 0.5 with a range of 2 bends by 1 semitone.
  if (!(wheel >= -1.0 && wheel <= 1.0) || !(range > 0.0)) return 0.0;
  return wheel * std::min(range, MaxBend);
}

float StartFrequency() { return NoteFrequency(StartNote()); }

float ClampedFrequency(float freq) { return static_cast<double>(freq) > 0.0001 ? freq : 0.0f; }  // NaN too

void TakeRequests(const Settings& s, VoiceState& v) {
  const std::uint32_t restarts = s.Restarts, clamps = s.Clamps;
  // Requests are counters: any change, however large, is carried out once. A restart comes before
  // a clamp when both change.
  if (restarts != v.Restarts) v.Freq = StartFrequency();
  if (clamps != v.Clamps) v.Freq = ClampedFrequency(v.Freq);
  v.Restarts = restarts;
  v.Clamps = clamps;
}

float StepVoice(const Settings& s, VoiceState& v) {
  TakeRequests(s, v);
  // LFO4 down to LFO1 is the order of the noise draws, which RenderVoice repeats.
  const OscillatorSettings* lfo_settings[] = {&s.LFO4, &s.LFO3, &s.LFO2, &s.LFO1};
  Oscillator* lfos[] = {&v.LFO4, &v.LFO3, &v.LFO2, &v.LFO1};
  for (int i = 0; i < 4; ++i) {
    lfos[i]->LoadActual(*lfo_settings[i]);
    lfos[i]->Tick(v.Random, v.Rate);
  }
  Oscillator& osc = v.OSC1;
  osc.LoadActual(s.OSC1);
  osc.AFreq = v.Freq;  // before the note: a new Note reaches AFreq one step later
  if (v.FollowsNote) v.Freq = v.NoteFreq(s.Note, BendOf(s));
  if (Active(v.LFO1)) osc.AAmpl = Modulated(osc.AAmpl, v.LFO1.Value);
  if (Active(v.LFO2)) osc.AFreq = Modulated(osc.AFreq, v.LFO2.Value);
  if (Active(v.LFO3)) osc.APhase = Modulated(osc.APhase, v.LFO3.Value);
  if (Active(v.LFO4)) osc.AFreq = Modulated(osc.AFreq, v.LFO4.Value);
  osc.Tick(v.Random, v.Rate);
  return osc.Value;
}

}  // namespace synth
