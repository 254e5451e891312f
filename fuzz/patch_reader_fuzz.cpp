// The patch reader on any text: no crash, nothing printed; a refused text
// leaves the settings alone and names its line; a text read is written as a
// patch that reads back to the same settings (compared as written texts,
// whose floats are each the shortest form of the very float).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "fuzz/patch_call.h"
#include "fuzz/silence.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::Silence silence;
  static const std::string start = fuzz::WritePatch(fuzz::Sound{});
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzz::Sound sound;
  std::string error;
  if (!fuzz::ReadPatch(text, sound, error)) {
    fuzz::Require(fuzz::WritePatch(sound) == start, "a refused patch leaves the settings as they were");
    const std::size_t colon = error.find(": ");
    fuzz::Require(colon != std::string::npos && colon > 0 && std::isdigit(static_cast<unsigned char>(error[0])),
                  "a refused patch names its line");
  } else {
    const std::string written = fuzz::WritePatch(sound);
    fuzz::Sound again;
    fuzz::Require(fuzz::ReadPatch(written, again, error), "the patch written from one read reads too");
    fuzz::Require(fuzz::WritePatch(again) == written, "a patch written and read again gives the same settings");
  }
  fuzz::Require(silence.Quiet(), "reading a patch prints nothing");
  return 0;
}
