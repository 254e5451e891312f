/*
 * Divisor tries divisors upward and returns the first that fits. MakeSmall fills the output at
 * that divisor, stopping each cell's scan at its first pixel with any colour bits set.
 */
#include "lv2/small_picture.h"

namespace plugin {

namespace {
constexpr std::uint32_t Opaque = 0xff000000u;
constexpr int LargestDivisor = 64;  // 10 x 12 pixels: anything smaller shows nothing useful
}  // namespace

int Divisor(std::uint32_t width, std::uint32_t max_height) {
  // For a 100 x 100 room: d = 7 gives 91 x 114, too tall; d = 8 gives 80 x 100, so the result is
  // 8.
  for (int d = 1; d <= LargestDivisor; ++d)
    if (static_cast<std::uint32_t>(scope::Width / d) <= width &&
        static_cast<std::uint32_t>(scope::Height / d) <= max_height)
      return d;
  return 0;
}

void MakeSmall(const scope::Canvas& picture, int d, std::vector<std::uint32_t>& out, int& width, int& height) {
  width = picture.width / d;
  height = picture.height / d;
  out.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Opaque);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t lit = 0;
      for (int cy = 0; cy < d && !lit; ++cy)
        for (int cx = 0; cx < d && !lit; ++cx) lit = picture.At(x * d + cx, y * d + cy) & 0xffffffu;
      out[static_cast<std::size_t>(y) * width + x] = Opaque | lit;
    }
  }
}

}  // namespace plugin
