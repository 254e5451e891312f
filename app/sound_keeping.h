// What the live program keeps in files for the user while it plays: the
// sound, saved by Ctrl+S, and the labels' state, remembered in the config
// file for the next start. A failure is one line on standard error, and the
// sound plays on.
#pragma once

#include <string>

#include "synth/settings.h"
#include "synth/voice.h"

namespace app {

// Saves the settings to `path`, or to a new numbered file in the patch
// folder when none was named, and says where in one line. True when saved.
// With `create`, `path` is made and never replaces a file there.
bool SaveSound(const synth::Settings& s, const synth::WaveCounters& counters, const std::string& path,
               bool create = false);

// Keeps `labels = on` or `off` in the config file.
void RememberLabels(bool shown);

}  // namespace app
