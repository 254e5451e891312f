// What `--patch` names, worked out before anything opens:
//
// - a file that is there: the sound starts from it and Ctrl+S writes to it
//   (what is wrong with it, a FIFO or a folder say, the patch reader says);
// - a sound's name (no '/', no `.patch`; patch/factory_bank.h) when no such
//   file is here: the bank's sound, which is never written (Ctrl+S keeps the
//   changed sound as a new numbered file in the patch folder), or the
//   player's own of that name, which Ctrl+S writes;
// - a file that is not there yet, in a folder that is: the start sound, and
//   the first Ctrl+S makes the file (never replacing one made meanwhile).
//
// A name that no sound has, or a new file whose folder is missing or not
// ours to write in, is a failure in one line.
#pragma once

#include <string>

#include "base/status.h"

namespace app {

struct PatchChoice {
  std::string load;     // the file the sound starts from; "" for the start sound
  std::string save;     // where Ctrl+S keeps the sound; "" for a new numbered file
  bool create = false;  // `save` is not there yet: the first save makes it
};

base::Result<PatchChoice> ChoosePatch(const std::string& given);

}  // namespace app
