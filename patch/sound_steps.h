// The sounds Page Down and Page Up step through while playing: the factory
// bank's in the order of their names, then the player's own (the patch
// folder's) in theirs; after the last comes the first again, and before the
// first the last. The list is read again at every step, so that a sound
// kept a moment ago is among them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/status.h"
#include "patch/factory_bank.h"

namespace patch {

struct Listed {
  Sound sound;
  bool factory = false;  // the bank's, never written
};

// The bank's sounds, then the player's own; a failure when a folder that is
// there cannot be read.
base::Result<std::vector<Listed>> StepList();

// The place in `list` (not empty) of the sound `by` steps (+1 or -1) from
// the one at place `current`; from none of them (`current` at
// list.size() or beyond), Page Down starts at the first and Page Up at the
// last.
std::size_t Neighbour(std::size_t size, std::size_t current, int by);

// The place of the sound whose file is `path` (the same file, however
// named), or list.size() when it is none of them.
std::size_t PlaceOf(const std::vector<Listed>& list, const std::string& path);

}  // namespace patch
