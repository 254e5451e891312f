// What --list prints: each entry of the first menu, by its key, the name
// --output takes and the menu's own name, with the drivers it has here.
//
//   1 alsa (Direct Sound): 2 drivers
//     1 - default
//     2 - pulse
#pragma once

#include <cstdio>

#include "console/select_output.h"

namespace app {

void PrintOutputList(console::SoundLibrary& library, std::FILE* out);

}  // namespace app
