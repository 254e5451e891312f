// The one stream the synthesiser plays, as every part of the system sees it:
// interleaved 16-bit signed stereo frames (left, then the same sample right)
// at 44,100 frames per second, computed one voice step per frame.
#pragma once

namespace synth {

inline constexpr int SampleRate = 44100;  // frames per second; also the oscillators' tick rate
inline constexpr int Channels = 2;
inline constexpr int BytesPerFrame = 4;         // two 16-bit samples
inline constexpr int BlockFrames = 512;         // a block on outputs with no period of their own (not JACK): 11.6 ms
inline constexpr double SampleScale = 10000.0;  // a voice output of 1.0 is the sample 10000

// The stream as the program registers it with the sound library: its length
// (the most bytes one callback may be handed) and its mode word.
inline constexpr int StreamBytes = 32768;

enum StreamModeBit : unsigned int {
  Mode8Bits = 0x08,
  Mode16Bits = 0x10,
  ModeMono = 0x20,
  ModeStereo = 0x40,
  ModeUnsigned = 0x80,
  ModeSigned = 0x100,
  ModeEndless = 0x01000000,  // fed by its callback for as long as it plays
};
inline constexpr unsigned int StreamMode = ModeEndless | ModeSigned | ModeStereo | Mode16Bits;  // 0x01000150

}  // namespace synth
