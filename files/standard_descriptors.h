// The standard descriptors 0, 1 and 2 held at the start, so that no file the
// program opens later can take the place of one that was closed.
#pragma once

namespace files {

// Each of 0, 1 and 2 that is closed is opened on /dev/null for reading: reads
// there end at once and writes fail (EBADF), so output to a closed standard
// output still fails as it would have, and the next file opened (a recording,
// a patch) gets a descriptor of its own instead of standing in for it.
void HoldClosedStandardDescriptors();

}  // namespace files
