// The voice: the audible oscillator OSC1 shaped by four modulators.
//   LFO1 -> OSC1.AAmpl, LFO2 -> OSC1.AFreq, LFO3 -> OSC1.APhase,
//   LFO4 -> OSC1.AFreq again (after LFO2, so the two compound).
// Each modulation multiplies its target by (1 + modulator value). A modulator
// acts only while both its AAmpl and its AFreq differ from 0; it is ticked
// every step regardless.
//
// Note is a note number in semitones: Freq = 8.1757989 * 2^((Note + 11) / 12)
// hertz, so Note 58 is 440 Hz.
#pragma once

#include <array>
#include <cstdint>

#include "settings/setting_table.h"
#include "synth/oscillator.h"
#include "synth/random.h"
#include "synth/shared.h"
#include "synth/units.h"

namespace synth {

inline constexpr int OscillatorCount = settings::OscillatorCount;  // OSC1, LFO1 .. LFO4

// A new SynthState holds the start state (start_state.h).
struct SynthState {
  SynthState();

  Oscillator OSC1;
  Oscillator LFO1;
  Oscillator LFO2;
  Oscillator LFO3;
  Oscillator LFO4;
  Shared<std::int32_t> Note;

  // Keyboard control: a waveform counter per oscillator, in the order OSC1,
  // LFO1 .. LFO4. 0 leaves Wave as constructed; 1 to 5 is copied into Wave.
  std::int32_t TypeCounter[OscillatorCount] = {};

  // The noise of this voice; drawn only by the thread that plays it.
  RandomSource Random;

  // Steps a second, the rate the voice plays at (a plugin host's rate may
  // differ from the stream's). Set before it plays; not a setting a player
  // changes, so CopySettings and patches leave it alone.
  double Rate = SampleRate;

  // OSC1's frequency for Note as it is now. Audio thread only: the power is
  // computed when Note changes, not on every step.
  float NoteFreq();
  // The frequency of the last note seen, for NoteFreq.
  bool HaveCachedNote = false;
  std::int32_t CachedNote = 0;
  float CachedFreq = 0.0f;

  // The five oscillators in the order OSC1, LFO1 .. LFO4.
  std::array<Oscillator*, OscillatorCount> All() { return {&OSC1, &LFO1, &LFO2, &LFO3, &LFO4}; }
  std::array<const Oscillator*, OscillatorCount> All() const { return {&OSC1, &LFO1, &LFO2, &LFO3, &LFO4}; }
  Oscillator* Oscillators(int i);  // 0 = OSC1, 1..4 = LFO1..LFO4; null beyond
  const Oscillator* Oscillators(int i) const;
};

// Copies what a player sets (Note, the waveform counters, each oscillator's
// base fields and waveform) and nothing the sound carries on with (phases,
// values, effective fields).
void CopySettings(const SynthState& from, SynthState& to);

// OSC1's frequency for a note number, as stored (float).
float NoteFrequency(std::int32_t note);

// One step of the whole voice; returns OSC1's output. The audio form
// (withNote) sets OSC1.Freq from Note; the scope form leaves it alone.
float StepVoice(SynthState& s, bool withNote);

}  // namespace synth
