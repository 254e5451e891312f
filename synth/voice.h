// The voice: the audible oscillator OSC1 shaped by four modulators.
//   LFO1 -> OSC1.AAmpl, LFO2 -> OSC1.AFreq, LFO3 -> OSC1.APhase,
//   LFO4 -> OSC1.AFreq again (after LFO2, so the two compound).
// Each modulation multiplies its target by (1 + modulator value). A modulator
// acts only while both its AAmpl and its AFreq differ from 0; it is ticked
// every step regardless.
//
// Note is a note number in semitones: OSC1's frequency is
// 8.1757989 * 2^((Note + 11) / 12) hertz, so Note 58 is 440 Hz; it reaches
// OSC1 one step after the note changes.
//
// What a player sets is Settings (settings.h); what the voice carries on
// with from step to step is VoiceState, the playing thread's alone.
#pragma once

#include <cstdint>

#include "synth/oscillator.h"
#include "synth/random.h"
#include "synth/settings.h"
#include "synth/units.h"

namespace synth {

// OSC1's frequency for a note number, as stored (float), bent by `bend`
// semitones (0: the note's own frequency, bit for bit).
float NoteFrequency(std::int32_t note, double bend = 0.0);

// The semitones the pitch wheel bends by: Wheel (-1 to 1) times Bend (0 to
// 24); 0 for anything out of range or not a number.
double BendOf(const Settings& s);

struct VoiceState {
  VoiceState();

  Oscillator OSC1, LFO1, LFO2, LFO3, LFO4;

  // OSC1's frequency as the last step left it: the note's, one step late.
  // The start note's before the first step.
  float Freq;
  // A voice that plays follows its note; the scope's pass holds OSC1 at Freq.
  bool FollowsNote = true;

  // The noise of this voice.
  RandomSource Random;

  // Steps a second (a plugin host's rate may differ from the stream's).
  double Rate = SampleRate;

  // The requests (settings.h) carried out so far.
  std::uint32_t Clamps = 0, Restarts = 0;

  // OSC1's frequency for the note and the bend, computed when either
  // changes, not on every step.
  float NoteFreq(std::int32_t note, double bend);
  bool HaveCachedNote = false;
  std::int32_t CachedNote = 0;
  double CachedBend = 0.0;
  float CachedFreq = 0.0f;

  std::array<Oscillator*, OscillatorCount> All() { return {&OSC1, &LFO1, &LFO2, &LFO3, &LFO4}; }
  std::array<const Oscillator*, OscillatorCount> All() const { return {&OSC1, &LFO1, &LFO2, &LFO3, &LFO4}; }
  Oscillator& Oscillators(int i) { return *All()[static_cast<std::size_t>(i)]; }  // 0 = OSC1, 1..4 = LFO1..LFO4
  const Oscillator& Oscillators(int i) const { return *All()[static_cast<std::size_t>(i)]; }
};

// The frequency OSC1 starts from: the start note's.
float StartFrequency();

// The keys' clamp of OSC1's frequency: 0 unless it is above 0.0001.
float ClampedFrequency(float freq);

// Carries out the requests `s` holds that `v` has not seen yet.
void TakeRequests(const Settings& s, VoiceState& v);

// One step of the whole voice; returns OSC1's output.
float StepVoice(const Settings& s, VoiceState& v);

}  // namespace synth
