/*
 * Feeds each back end's bytes to that back end's own parser and pushes every complete message onto
 * its queue.
 */
#include "midi/midi_link.h"

namespace midi {

void MidiLinks::OnBytes(int backend, const std::uint8_t* bytes, std::size_t count, void* self) {
  Link& link = static_cast<MidiLinks*>(self)->For(backend);
  link.parser.Feed(bytes, count, [&link](const MidiMessage& m) { link.queue.Push(m); });
}

}  // namespace midi
