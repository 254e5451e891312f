// ALSA and JACK report what they cannot reach (no server, no sequencer) on
// standard error, in lines that are not the synthesiser's: they are told to
// keep quiet, once, before the sound layer or the MIDI port uses them.
#pragma once

namespace sound {

void QuietAlsaAndJack();

}  // namespace sound
