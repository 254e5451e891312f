// The plugin's ports, in the order synthscope.ttl gives them: MIDI in, the
// stereo output, then a control per setting a player changes. The ranges
// are those a MIDI knob reaches (127 of the key's steps from 0, midi_map.h);
// the defaults are the voice's start state.
#pragma once

#include <cstdint>

namespace plugin {

enum Port : std::uint32_t {
  MidiIn = 0,
  OutLeft = 1,
  OutRight = 2,
  FirstControl = 3,  // the controls below, in that order
};

struct Control {
  const char* symbol;
  int oscillator;  // 0 = OSC1, 1..4 = LFO1..LFO4
  enum Field { Ampl, Freq, Wave } field;
};

inline constexpr Control Controls[] = {
    {"osc1_ampl", 0, Control::Ampl}, {"lfo1_freq", 1, Control::Freq}, {"lfo1_ampl", 1, Control::Ampl},
    {"lfo2_freq", 2, Control::Freq}, {"lfo2_ampl", 2, Control::Ampl}, {"lfo3_freq", 3, Control::Freq},
    {"lfo3_ampl", 3, Control::Ampl}, {"lfo4_freq", 4, Control::Freq}, {"lfo4_ampl", 4, Control::Ampl},
    {"osc1_wave", 0, Control::Wave}, {"lfo1_wave", 1, Control::Wave}, {"lfo2_wave", 2, Control::Wave},
    {"lfo3_wave", 3, Control::Wave}, {"lfo4_wave", 4, Control::Wave},
};
inline constexpr std::uint32_t ControlCount = sizeof Controls / sizeof Controls[0];
inline constexpr std::uint32_t PortCount = FirstControl + ControlCount;

}  // namespace plugin
