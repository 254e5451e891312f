// A stand-in for the kernel's ALSA sequencer, so that the MIDI port's ALSA
// path (RtMidi's sequencer client and the port's handling of what it
// delivers) runs in a unit test on a machine with no /dev/snd/seq. A test
// binary that links it gets its own definitions of the sequencer calls that
// reach the kernel (open, ports, queues, poll descriptors, event input) and
// of access(2) for /dev/snd/seq; the calls that only fill structures or
// decode events stay libasound's. The binary must export its symbols
// (ENABLE_EXPORTS) so that RtMidi's library binds to these.
#pragma once

#include <alsa/asoundlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fake_sequencer {

// Queues `event` for the client's next read, as if another client had sent
// it to the port; a system-exclusive event's bytes are copied with it.
void Send(const snd_seq_event_t& event, const std::vector<std::uint8_t>& sysex = {});

// Whether the program has the sequencer open, and the port it made.
bool IsOpen();
bool HasPort();

// Events sent that the client has not read yet.
std::size_t Waiting();

}  // namespace fake_sequencer
