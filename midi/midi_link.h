// What joins the MIDI input port to the control loop: per back end (the ALSA
// sequencer, JACK), a parser reading that back end's bytes into messages on
// its own thread and a queue handing them to the control thread. Each back
// end has its own pair, so that neither its parser's running status nor its
// queue's single producer is shared between two threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "midi/midi_input.h"
#include "midi/midi_parser.h"
#include "midi/midi_queue.h"

namespace midi {

class MidiLinks {
 public:
  // The port's sink, on the back end's thread: `self` is the MidiLinks.
  static void OnBytes(int backend, const std::uint8_t* bytes, std::size_t count, void* self);

  // Opens the port on `backends` with this as its sink; the ones opened.
  int Open(MidiInput& input, int backends) { return input.Open(backends, OnBytes, this); }

  // Readable while messages from `backend` wait.
  int WakeFd(int backend) const { return For(backend).queue.WakeFd(); }
  // On the control thread: the messages waiting from `backend`, in order.
  template <typename Take>
  void Drain(int backend, Take take) {
    For(backend).queue.Drain(take);
  }

 private:
  struct Link {
    MidiParser parser;
    MidiQueue queue;
  };
  Link& For(int backend) { return links_[backend == MidiInput::Alsa ? 0 : 1]; }
  const Link& For(int backend) const { return links_[backend == MidiInput::Alsa ? 0 : 1]; }

  Link links_[2];
};

}  // namespace midi
