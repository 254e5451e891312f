// Files a person keeps (patches, the config) written without losing,
// redirecting or overruling anything of theirs:
//
// - a symbolic link is written through: its target gets the new text, and
//   the link stays (a config kept in a dotfiles repository);
// - the target's mode and owner stay: the new text is written beside it
//   under those, handed to the disk and renamed over it, so that a failure
//   leaves the old text whole;
// - a file with other hard links, or whose owner or folder a replacement
//   could not keep, is rewritten in place instead, once the new text is
//   complete in memory and its room on the disk reserved (so that a full
//   disk fails before a byte is changed);
// - a file its mode keeps from us (444: read-only; or no read permission)
//   is left as it is, root included, for the mode says what the person
//   wants; so is anything but a regular file, or a regular file over 1 MiB;
// - the update reads the text just before it writes, under an advisory lock
//   (flock) on the file, so that another writer that takes the same lock
//   is never lost. A lock held for longer than 2 s is a failure.
//
// A failure says why in one line, without the path (callers name it).
#pragma once

#include <functional>
#include <string>

#include "base/status.h"

namespace files {

// Makes the file's new text from its text now ("" for a new file).
using Edit = std::function<std::string(const std::string& old)>;

// Updates the file `path` names through `edit`; a missing file is made.
base::Status UpdateKeptFile(const std::string& path, const Edit& edit);

// Replaces the text of the file `path` names with `text`, as above.
base::Status KeepFile(const std::string& path, const std::string& text);

// Makes `path` holding `text`, never replacing anything there (O_EXCL: a
// name, even a dangling link, that is already there sets *taken and fails
// with EEXIST's words). A failed write removes the file it made.
base::Status CreateNewFile(const std::string& path, const std::string& text, bool* taken);

}  // namespace files
