// The scope's picture (scope/canvas.h: 640 x 800, 0x00RRGGBB words) written
// into a file pending its commit (files/pending_file.h): as a BMP (SDL's,
// read back by SDL_LoadBMP) or as a PNG (libpng's simplified writer, 8-bit
// RGB, no interlace), the same pixels in both. A failure says "cannot write
// NAME" (with the reason where one is known), NAME as the user gave it.
#pragma once

#include <string>

#include "base/status.h"
#include "files/pending_file.h"
#include "scope/canvas.h"

namespace app {

base::Status WriteBmp(const scope::Canvas& picture, files::PendingFile& file, const std::string& name);
base::Status WritePng(const scope::Canvas& picture, files::PendingFile& file, const std::string& name);

}  // namespace app
