#include "synth/voice.h"

#include <cmath>
#include <initializer_list>

#include "synth/start_state.h"
#include "synth/wave.h"

namespace synth {

namespace {
constexpr double NoteZeroFreq = 8.1757989;  // note -11, in hertz

bool Active(const Oscillator& lfo) { return Acts(lfo.AAmpl, lfo.AFreq); }

void Modulate(Shared<float>& target, float value) { target = Modulated(target, value); }
}  // namespace

SynthState::SynthState() { SetStartState(*this); }

Oscillator* SynthState::Oscillators(int i) { return (i >= 0 && i < OscillatorCount) ? All()[i] : nullptr; }
const Oscillator* SynthState::Oscillators(int i) const { return (i >= 0 && i < OscillatorCount) ? All()[i] : nullptr; }

void CopySettings(const SynthState& from, SynthState& to) {
  to.Note = from.Note;
  for (int i = 0; i < OscillatorCount; ++i) {
    const Oscillator& a = *from.Oscillators(i);
    Oscillator& b = *to.Oscillators(i);
    b.Freq = a.Freq;
    b.Ampl = a.Ampl;
    b.Phase = a.Phase;
    b.Wave = a.Wave;
    to.TypeCounter[i] = from.TypeCounter[i];
  }
}

float SynthState::NoteFreq() {
  const std::int32_t note = Note;
  if (!HaveCachedNote || note != CachedNote) {
    CachedFreq = NoteFrequency(note);
    CachedNote = note;
    HaveCachedNote = true;
  }
  return CachedFreq;
}

float NoteFrequency(std::int32_t note) {
  return static_cast<float>(NoteZeroFreq * std::pow(2.0, (static_cast<double>(note) + 11) / 12));
}

float StepVoice(SynthState& s, bool withNote) {
  for (Oscillator* lfo : {&s.LFO4, &s.LFO3, &s.LFO2, &s.LFO1}) {
    lfo->LoadActual();
    lfo->Tick(s.Random, s.Rate);
  }
  Oscillator& osc = s.OSC1;
  osc.LoadActual();  // before the note: a new Note reaches AFreq one step later
  if (withNote) osc.Freq = s.NoteFreq();
  if (Active(s.LFO1)) Modulate(osc.AAmpl, s.LFO1.Value);
  if (Active(s.LFO2)) Modulate(osc.AFreq, s.LFO2.Value);
  if (Active(s.LFO3)) Modulate(osc.APhase, s.LFO3.Value);
  if (Active(s.LFO4)) Modulate(osc.AFreq, s.LFO4.Value);
  osc.Tick(s.Random, s.Rate);
  return osc.Value;
}

}  // namespace synth
