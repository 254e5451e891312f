// A file a person keeps (a patch, the config) read whole: only from a
// regular file, opened without blocking (a FIFO with no writer would wait
// for ever) and checked on its descriptor, and at most MaxKeptFileBytes, far
// above any patch or config (about 600 bytes), so that /dev/zero or a huge
// file is refused at once instead of filling the memory.
#pragma once

#include <cstddef>
#include <string>

#include "base/status.h"

namespace files {

inline constexpr std::size_t MaxKeptFileBytes = 1 << 20;  // 1 MiB

// Why a file of this type cannot be read as a kept file ("a FIFO, not a
// regular file", strerror's words for a folder), or "" for a regular file.
std::string NotRegularReason(unsigned mode);

// The text of `path`; a failure says why, without the path ("No such file or
// directory", "a FIFO, not a regular file", "larger than 1 MiB, ..."). With
// `missing` given, a file that is not there (ENOENT, ENOTDIR) is no failure:
// the text is "" and *missing true.
base::Result<std::string> ReadSmallFile(const std::string& path, bool* missing = nullptr);

// The text of the regular file open on `fd`, read from its start (pread:
// the descriptor's offset is left alone); at most MaxKeptFileBytes.
base::Result<std::string> ReadSmallDescriptor(int fd);

}  // namespace files
