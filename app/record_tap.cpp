/*
 * Hands each block's frames to the recorder, converting the count to size_t.
 */
#include "app/record_tap.h"

#include <cstddef>

namespace app {

void RecordTap::Take(const std::int16_t* frames, int count) { recorder_.Push(frames, static_cast<std::size_t>(count)); }

}  // namespace app
