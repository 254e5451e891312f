// Where Ctrl+S keeps a sound when no patch file was named: numbered files
// in $XDG_DATA_HOME/synthscope/patches (by default
// ~/.local/share/synthscope/patches), sound-001.patch onwards. Each new file
// is made with O_EXCL, so that two programs saving at once never take the
// same name and never write over each other's sound.
#pragma once

#include <string>

#include "base/status.h"
#include "synth/settings.h"

namespace patch {

// The folder; "" when neither XDG_DATA_HOME nor HOME is set.
std::string PatchFolder();

// Makes the folder (and those above it) if need be and saves the sound in
// the first numbered name free in it; the path saved to, or a failure when
// the folder cannot be made, has no free name or the file cannot be written.
base::Result<std::string> SaveNew(const synth::Settings& s, const synth::WaveCounters& counters);

}  // namespace patch
