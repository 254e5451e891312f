// A file replaced atomically: written beside its name, handed to the disk,
// then renamed over it, so that a failure at any point leaves what was there
// (and no temporary file). The name itself is replaced: a symbolic link
// becomes a file (kept_file.h writes through links for what a person keeps).
#pragma once

#include <sys/types.h>

#include <string>

#include "base/status.h"

namespace files {

// Who owns a file and its permission bits, for a replacement to take over.
struct FileOwner {
  uid_t uid;
  gid_t gid;
  mode_t mode;  // the permission bits, setuid, setgid and sticky included
};

// Replaces `path` with `text`; a failure says errno's words. With `like`,
// the new file gets that owner and mode before it takes the name (a
// failure, EPERM, when the owner cannot be given); without, the mode a new
// file would have.
base::Status WriteAtomically(const std::string& path, const std::string& text, const FileOwner* like = nullptr);

}  // namespace files
