// A MIDI input port named "synthscope" that other programs connect to: on
// the ALSA sequencer (client "synthscope", through RtMidi) when the machine
// has one, and on JACK (client "synthscope-midi", so the sound's own JACK
// client keeps the name "synthscope", through libjack) when a JACK server
// runs. Neither library says anything on the console: RtMidi's errors go to
// its error callback, ALSA's and JACK's to handlers that drop them. What
// arrives is handed on as raw bytes, on the back end's own thread (RtMidi's,
// JACK's process thread), one thread per back end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class RtMidiIn;

namespace midi {

class MidiInput {
 public:
  enum Backend { Alsa = 1, Jack = 2 };
  // Called on the back end's thread for each MIDI message.
  using Sink = void (*)(int backend, const std::uint8_t* bytes, std::size_t count, void* user);

  MidiInput();
  ~MidiInput();

  // Opens the port on each back end in `backends` that is there; returns
  // the ones opened. Prints nothing either way.
  int Open(int backends, Sink sink, void* user);
  void Close();

 private:
  struct AlsaPort;
  struct JackPort;
  std::unique_ptr<AlsaPort> alsa_;
  std::unique_ptr<JackPort> jack_;
};

}  // namespace midi
