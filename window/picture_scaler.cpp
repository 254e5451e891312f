#include "window/picture_scaler.h"

#include <algorithm>

namespace window {

namespace {

// Red and blue, and green, apart: a weight of at most 256 times a channel of
// at most 255, summed over weights that total 256, stays within 16 bits,
// so two channels add up in one word without reaching each other.
constexpr std::uint32_t RedBlue = 0xff00ff, Green = 0x00ff00;

std::uint32_t Rounded(std::uint32_t red_blue, std::uint32_t green) {
  return (((red_blue + 0x800080) >> 8) & RedBlue) | (((green + 0x008000) >> 8) & Green);
}

}  // namespace

void CopyRowScaled(const scope::Canvas& from, int y, int first, int last, std::uint32_t* to, int pitch, int k) {
  const std::uint32_t* source = &from.At(0, y);
  std::uint32_t* row = to + static_cast<std::ptrdiff_t>(y) * k * (pitch / 4);
  if (k == 1) {
    std::copy(source + first, source + last + 1, row + first);
    return;
  }
  for (int x = first; x <= last; ++x) std::fill_n(row + static_cast<std::ptrdiff_t>(x) * k, k, source[x]);
  for (int r = 1; r < k; ++r)
    std::copy(row + static_cast<std::ptrdiff_t>(first) * k, row + static_cast<std::ptrdiff_t>(last + 1) * k,
              row + static_cast<std::ptrdiff_t>(r) * (pitch / 4) + static_cast<std::ptrdiff_t>(first) * k);
}

// Reduced pixel j covers [j * from, (j + 1) * from) and picture pixel i
// covers [i * to, (i + 1) * to), in 1/to of a picture pixel: each weight is
// the overlap, the 256ths taken from the running total so that they sum to
// exactly 256.
void AreaReduction::Taps::Prepare(int from, int to) {
  first.assign(static_cast<std::size_t>(to), 0);
  start.assign(static_cast<std::size_t>(to) + 1, 0);
  weights.clear();
  for (int j = 0; j < to; ++j) {
    const long long begin = static_cast<long long>(j) * from, end = begin + from;
    first[static_cast<std::size_t>(j)] = static_cast<int>(begin / to);
    start[static_cast<std::size_t>(j)] = static_cast<int>(weights.size());
    long long covered = 0;
    for (long long i = begin / to; i * to < end; ++i) {
      const long long overlap = std::min(end, (i + 1) * to) - std::max(begin, i * to);
      const long long before = covered * 256 / from;
      covered += overlap;
      weights.push_back(static_cast<std::uint32_t>(covered * 256 / from - before));
    }
  }
  start[static_cast<std::size_t>(to)] = static_cast<int>(weights.size());
}

void AreaReduction::Prepare(int from_w, int from_h, int to_w, int to_h) {
  from_w_ = from_w;
  from_h_ = from_h;
  columns_.Prepare(from_w, to_w);
  rows_.Prepare(from_h, to_h);
  row_.assign(static_cast<std::size_t>(from_w), 0);
}

void AreaReduction::Draw(const scope::Canvas& from, std::uint32_t* to, int pitch) {
  const std::size_t to_h = rows_.first.size(), to_w = columns_.first.size();
  for (std::size_t j = 0; j < to_h; ++j) {
    const int y0 = rows_.first[j];
    const int taps = rows_.start[j + 1] - rows_.start[j];
    const std::uint32_t* w = &rows_.weights[static_cast<std::size_t>(rows_.start[j])];
    for (int x = 0; x < from_w_; ++x) {
      std::uint32_t red_blue = 0, green = 0;
      for (int t = 0; t < taps; ++t) {
        const std::uint32_t p = from.At(x, y0 + t);
        red_blue += w[t] * (p & RedBlue);
        green += w[t] * (p & Green);
      }
      row_[static_cast<std::size_t>(x)] = Rounded(red_blue, green);
    }
    std::uint32_t* out = to + static_cast<std::ptrdiff_t>(j) * (pitch / 4);
    for (std::size_t i = 0; i < to_w; ++i) {
      const int x0 = columns_.first[i];
      const int count = columns_.start[i + 1] - columns_.start[i];
      const std::uint32_t* cw = &columns_.weights[static_cast<std::size_t>(columns_.start[i])];
      std::uint32_t red_blue = 0, green = 0;
      for (int t = 0; t < count; ++t) {
        const std::uint32_t p = row_[static_cast<std::size_t>(x0 + t)];
        red_blue += cw[t] * (p & RedBlue);
        green += cw[t] * (p & Green);
      }
      out[i] = Rounded(red_blue, green);
    }
  }
}

}  // namespace window
