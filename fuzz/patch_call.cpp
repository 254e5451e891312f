#include "fuzz/patch_call.h"

#include "patch/patch.h"

namespace fuzz {

bool ReadPatch(std::string_view text, Sound& sound, std::string& error) {
  return patch::Read(text, sound.state, error);
}

std::string WritePatch(const Sound& sound) { return patch::Write(sound.state); }

}  // namespace fuzz
