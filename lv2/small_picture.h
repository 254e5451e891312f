// The scope's picture made small for a host's mixer strip: the 640 x 800
// picture is cut into square cells of `Divisor` x `Divisor` pixels, the
// smallest divisor that fits the room given (1 when the whole picture fits),
// and each cell becomes one pixel: the first lit pixel of the cell in reading
// order, or black when none is lit. At divisor 1 it is the picture itself.
// Pixels are opaque ARGB (0xFFRRGGBB), as the inline display wants them.
#pragma once

#include <cstdint>
#include <vector>

#include "scope/canvas.h"

namespace plugin {

// The divisor for a room `width` x `max_height` pixels; 0 when even a
// one-pixel-per-cell picture at the largest divisor would not fit.
int Divisor(std::uint32_t width, std::uint32_t max_height);

// Fills `out` (rows of Width / d pixels, Height / d rows, rounded down) from `picture`.
void MakeSmall(const scope::Canvas& picture, int d, std::vector<std::uint32_t>& out, int& width, int& height);

}  // namespace plugin
