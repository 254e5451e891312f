// Every setting a player changes, one row each: its name, what it sets, its
// unit and range, where it starts, the keys that step it, the MIDI
// controller and the plugin port that set it, and its label. The keys, MIDI,
// patches, the plugin's ports and Turtle, and the labels all read this
// table; adding a setting is a row here and its arithmetic in the voice.
//
// The rows stand in the order patches list them. Keys are named by their
// place on an AZERTY keyboard (control/layout.h moves them to other
// layouts). A controller's value (0 to 127) counts the key's own steps from
// 0, so a knob reaches what the keys reach and a port's maximum is 127
// steps; a bounded row (the gate, a level, the bend's range) stops at its
// maximum, and the gate's controller is a switch (64 and up: on). Plain
// data and constant expressions: every room may read it.
#pragma once

namespace settings {

// Which of an oscillator's values a row sets; the note, the gate, the
// envelope, the velocity's sensitivity and the bend's range belong to no
// oscillator.
enum class Field { Note, Wave, Counter, Freq, Ampl, Phase, Gate, Attack, Decay, Sustain, Release, Velocity, Bend };
enum class Unit { None, Hertz, Cycles, Seconds, Semitones };

struct Setting {
  const char* name;   // in patches; the plugin's port symbol with '_' for '.'
  const char* label;  // the plugin's port name
  int oscillator;     // 0 = OSC1, 1..4 = LFO1..LFO4; -1 for the note
  Field field;
  Unit unit;
  double start;     // the value the voice starts with
  double min, max;  // a patch or a port outside is refused or clamped; max is a knob's reach
  double step;      // what one key press adds; 0 where keys only count
  char up, down;    // the keys that step it (AZERTY places); 0 for none
  int controller;   // the MIDI controller that sets it; -1 for none
  int port;         // its place among the plugin's controls; -1 for none
  // A patch may leave it out (it came after the first patches were kept);
  // it then reads as its start value, which plays as those patches did.
  bool optional = false;
};

inline constexpr int OscillatorCount = 5;  // OSC1, LFO1 .. LFO4
inline constexpr int WaveCount = 5;        // 1 sine, 2 ramp, 3 shifted ramp, 4 pulse, 5 noise
inline constexpr const char* WaveNames[WaveCount + 1] = {"?", "sine", "ramp", "shifted ramp", "pulse", "noise"};
inline constexpr const char* OscillatorNames[OscillatorCount] = {"OSC1", "LFO1", "LFO2", "LFO3", "LFO4"};
inline constexpr int MidiReach = 127;  // a controller's largest value, in key steps

// A knob's range: 0 to 127 key steps.
constexpr double Reach(double step) { return step * MidiReach; }

inline constexpr double Big = 3.4e38;  // no upper limit but a float's

// clang-format off
inline constexpr Setting Table[] = {
  // name          label              osc field            unit          start  min  max            step  up   down  cc  port
  {"note",         "note",             -1, Field::Note,    Unit::None,   58,    -2147483648.0, 2147483647.0, 1, 'a', 'q', -1, -1},
  {"osc1.wave",    "OSC1 waveform",     0, Field::Wave,    Unit::None,   4,     1,   WaveCount,     0,    0,   0,   -1,  9},
  {"osc1.counter", "OSC1 counter",      0, Field::Counter, Unit::None,   0,     0,   WaveCount,     1,    '+', '-', -1, -1},
  {"osc1.ampl",    "OSC1 amplitude",    0, Field::Ampl,    Unit::None,   1,     0,   Reach(0.01),   0.01, 'z', 's',  7,  0},
  {"osc1.phase",   "OSC1 phase",        0, Field::Phase,   Unit::Cycles, 1,     0,   Big,           0,    0,   0,   -1, -1},
  {"lfo1.wave",    "LFO1 waveform",     1, Field::Wave,    Unit::None,   1,     1,   WaveCount,     0,    0,   0,   -1, 10},
  {"lfo1.counter", "LFO1 counter",      1, Field::Counter, Unit::None,   0,     0,   WaveCount,     1,    '7', 0,   -1, -1},
  {"lfo1.freq",    "LFO1 frequency",    1, Field::Freq,    Unit::Hertz,  0,     0,   Reach(0.5),    0.5,  'e', 'd', 20,  1},
  {"lfo1.ampl",    "LFO1 amplitude",    1, Field::Ampl,    Unit::None,   1,     0,   Reach(0.01),   0.01, 'r', 'f', 21,  2},
  {"lfo1.phase",   "LFO1 phase",        1, Field::Phase,   Unit::Cycles, 1,     0,   Big,           0,    0,   0,   -1, -1},
  {"lfo2.wave",    "LFO2 waveform",     2, Field::Wave,    Unit::None,   1,     1,   WaveCount,     0,    0,   0,   -1, 11},
  {"lfo2.counter", "LFO2 counter",      2, Field::Counter, Unit::None,   0,     0,   WaveCount,     1,    '8', 0,   -1, -1},
  {"lfo2.freq",    "LFO2 frequency",    2, Field::Freq,    Unit::Hertz,  0,     0,   Reach(0.1),    0.1,  't', 'g', 22,  3},
  {"lfo2.ampl",    "LFO2 amplitude",    2, Field::Ampl,    Unit::None,   1,     0,   Reach(0.01),   0.01, 'y', 'h', 23,  4},
  {"lfo2.phase",   "LFO2 phase",        2, Field::Phase,   Unit::Cycles, 1,     0,   Big,           0,    0,   0,   -1, -1},
  {"lfo3.wave",    "LFO3 waveform",     3, Field::Wave,    Unit::None,   1,     1,   WaveCount,     0,    0,   0,   -1, 12},
  {"lfo3.counter", "LFO3 counter",      3, Field::Counter, Unit::None,   0,     0,   WaveCount,     1,    '9', 0,   -1, -1},
  {"lfo3.freq",    "LFO3 frequency",    3, Field::Freq,    Unit::Hertz,  0,     0,   Reach(1.0),    1.0,  'u', 'j', 24,  5},
  {"lfo3.ampl",    "LFO3 amplitude",    3, Field::Ampl,    Unit::None,   1,     0,   Reach(0.01),   0.01, 'i', 'k', 25,  6},
  {"lfo3.phase",   "LFO3 phase",        3, Field::Phase,   Unit::Cycles, 1,     0,   Big,           0,    0,   0,   -1, -1},
  {"lfo4.wave",    "LFO4 waveform",     4, Field::Wave,    Unit::None,   1,     1,   WaveCount,     0,    0,   0,   -1, 13},
  {"lfo4.counter", "LFO4 counter",      4, Field::Counter, Unit::None,   0,     0,   WaveCount,     1,    '4', 0,   -1, -1},
  {"lfo4.freq",    "LFO4 frequency",    4, Field::Freq,    Unit::Hertz,  0,     0,   Reach(1.0),    1.0,  'o', 'l', 26,  7},
  {"lfo4.ampl",    "LFO4 amplitude",    4, Field::Ampl,    Unit::None,   1,     0,   Reach(0.01),   0.01, 'p', 'm', 27,  8},
  {"lfo4.phase",   "LFO4 phase",        4, Field::Phase,   Unit::Cycles, 1,     0,   Big,           0,    0,   0,   -1, -1},
  // How notes play the voice (synth/envelope.h). Off, the voice sounds on
  // and on whatever is played; on, a note opens it and lifting it closes it.
  // name          label              osc field             unit             start  min  max          step     up down cc  port optional
  {"gate",         "gate",             -1, Field::Gate,     Unit::None,      0,     0,   1,           1,       0, 0,   80, 14, true},
  {"attack",       "attack",           -1, Field::Attack,   Unit::Seconds,   0.005, 0,   Reach(0.01), 0.01,    0, 0,   73, 15, true},
  {"decay",        "decay",            -1, Field::Decay,    Unit::Seconds,   0.3,   0,   Reach(0.02), 0.02,    0, 0,   75, 16, true},
  {"sustain",      "sustain",          -1, Field::Sustain,  Unit::None,      1,     0,   1,           1.0/127, 0, 0,   79, 17, true},
  {"release",      "release",          -1, Field::Release,  Unit::Seconds,   0.05,  0,   Reach(0.02), 0.02,    0, 0,   72, 18, true},
  {"velocity",     "velocity sensitivity", -1, Field::Velocity, Unit::None,  1,     0,   1,           1.0/127, 0, 0,   89, 19, true},
  {"bend",         "pitch bend range", -1, Field::Bend,     Unit::Semitones, 2,     0,   24,          1,       0, 0,   85, 20, true},
};
// clang-format on

inline constexpr int SettingCount = sizeof Table / sizeof Table[0];

// Where a plugin instance starts: as the program, but with the gate on, so
// that a track with no note is silent as a host expects of an instrument.
// The program's own start (gate off) is the endless sound it always made.
constexpr double PluginStart(const Setting& s) { return s.field == Field::Gate ? 1 : s.start; }

// Whether a row's maximum is a limit of the sound (the gate, a level, the
// bend's range) rather than only how far a knob reaches.
constexpr bool Bounded(const Setting& s) {
  return s.field == Field::Gate || s.field == Field::Sustain || s.field == Field::Velocity || s.field == Field::Bend;
}

// The number of rows with a plugin port; ports are numbered 0 to PortCount - 1.
constexpr int PortCount() {
  int n = 0;
  for (const Setting& s : Table) n += s.port >= 0;
  return n;
}

// The row of port `port`, or null.
constexpr const Setting* AtPort(int port) {
  for (const Setting& s : Table)
    if (s.port == port) return &s;
  return nullptr;
}

// The row that MIDI controller `number` sets, or null.
constexpr const Setting* ForController(int number) {
  for (const Setting& s : Table)
    if (s.controller >= 0 && s.controller == number) return &s;
  return nullptr;
}

// The row of an oscillator's field, or null.
constexpr const Setting* Find(int oscillator, Field field) {
  for (const Setting& s : Table)
    if (s.oscillator == oscillator && s.field == field) return &s;
  return nullptr;
}

}  // namespace settings
