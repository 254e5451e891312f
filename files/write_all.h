// Writing to a descriptor until everything is written, and a new private
// file given the mode an ordinary new file would have.
#pragma once

#include <cstddef>
#include <string>

#include "base/status.h"

namespace files {

// Writes all `count` bytes of `bytes`, through short writes and EINTR: at
// `offset` (pwrite) when it is not negative, else where the descriptor
// stands. `done`, when given, is how many were written, on a failure too. A
// failure says errno's words; a write that takes nothing counts as EIO.
base::Status WriteAll(int fd, const void* bytes, std::size_t count, std::size_t* done = nullptr, long long offset = -1);

// mkstemp on `pattern` (ending in XXXXXX, replaced by the name made), with
// the mode 0666 less the umask that open would give, since mkstemp makes the
// file private. The descriptor, or -1 with errno.
int MakeTemporary(std::string& pattern);

}  // namespace files
