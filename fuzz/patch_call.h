// The patch reader and writer as the harnesses call them, in this one
// place: a Sound is what a patch holds, and only this unit knows how the
// patch functions take it.
#pragma once

#include <string>
#include <string_view>

#include "synth/settings.h"

namespace fuzz {

struct Sound {
  synth::Settings settings;  // the start settings
  synth::WaveCounters counters{};
};

// patch::Read on `text`: false, with the reader's "LINE: what", on a mistake.
bool ReadPatch(std::string_view text, Sound& sound, std::string& error);

// patch::Write of the sound's settings.
std::string WritePatch(const Sound& sound);

}  // namespace fuzz
