/*
 * Hands a Sound's settings and counters to patch::Read and patch::Write, so that the harnesses
 * pass one value.
 */
#include "fuzz/patch_call.h"

#include "patch/patch.h"

namespace fuzz {

bool ReadPatch(std::string_view text, Sound& sound, std::string& error) {
  const base::Status read = patch::Read(text, sound.settings, sound.counters);
  error = read.message();
  return static_cast<bool>(read);
}

std::string WritePatch(const Sound& sound) { return patch::Write(sound.settings, sound.counters); }

}  // namespace fuzz
