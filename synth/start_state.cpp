#include "synth/start_state.h"

#include <cstdint>
#include <initializer_list>

namespace synth {

void SetStartState(SynthState& s) {
  s.Note = 58;
  for (std::int32_t& counter : s.TypeCounter) counter = 0;
  s.OSC1 = Oscillator(1.0f, 440.0f, WavePulse);
  for (Oscillator* lfo : {&s.LFO1, &s.LFO2, &s.LFO3, &s.LFO4}) *lfo = Oscillator(1.0f, 0.0f, WaveSine);
}

}  // namespace synth
