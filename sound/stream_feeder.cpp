/*
 * Splits each block an output asks for into callback calls of at most the stream's length in whole
 * frames. Frames are counted only once a whole block was filled.
 */
#include "sound/stream_feeder.h"

#include <algorithm>
#include <cstring>

#include "sound/stream_format.h"

namespace sound {

StreamFeeder::StreamFeeder(FSOUND_STREAMCALLBACK callback, int chunk_bytes, FSOUND_STREAM* stream, void* user_data)
    : callback_(callback),
      chunk_bytes_(chunk_bytes / BytesPerFrame * BytesPerFrame),
      stream_(stream),
      user_data_(user_data) {}

bool StreamFeeder::Fill(std::int16_t* out, unsigned long frames) {
  auto* bytes = reinterpret_cast<char*>(out);
  long long remaining = static_cast<long long>(frames) * BytesPerFrame;
  while (remaining > 0) {
    const int chunk = static_cast<int>(std::min<long long>(remaining, chunk_bytes_));
    if (!callback_(stream_, bytes, chunk, user_data_)) {
      // The zeroing starts at the chunk just handed to the callback, so that chunk is silenced
      // too.
      std::memset(bytes, 0, static_cast<std::size_t>(remaining));
      return false;
    }
    bytes += chunk;
    remaining -= chunk;
  }
  frames_.fetch_add(frames, std::memory_order_relaxed);
  return true;
}

}  // namespace sound
