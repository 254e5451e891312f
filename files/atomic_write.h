// A file replaced atomically: written beside its name, handed to the disk,
// then renamed over it, so that a failure at any point leaves what was there
// (and no temporary file). The name itself is replaced: a symbolic link
// becomes a file.
#pragma once

#include <string>

#include "base/status.h"

namespace files {

// Replaces `path` with `text`; a failure says errno's words.
base::Status WriteAtomically(const std::string& path, const std::string& text);

}  // namespace files
