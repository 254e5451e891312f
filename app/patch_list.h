// --list-patches: the bank's sounds with their descriptions, then the
// player's own (the patch folder's), each by the name --patch takes, and
// the folders they were found in. Names and text from the files are shown
// with control bytes escaped.
#pragma once

#include <cstdio>

namespace app {

void PrintPatchList(std::FILE* out);

}  // namespace app
