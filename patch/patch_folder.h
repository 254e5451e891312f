// Where Ctrl+S keeps a sound when no patch file was named: numbered files
// in $XDG_DATA_HOME/synthscope/patches (by default
// ~/.local/share/synthscope/patches), sound-001.patch onwards.
#pragma once

#include <string>

#include "base/status.h"

namespace patch {

// The folder; "" when neither XDG_DATA_HOME nor HOME is set.
std::string PatchFolder();

// Makes the folder (and those above it) if need be, and returns the first
// numbered name in it that is free; a failure when the folder cannot be
// made or has no free name.
base::Result<std::string> NewPatchPath();

}  // namespace patch
