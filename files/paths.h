// Paths as the file system reads them: the folder a path is in, what a
// path names once symbolic links are followed, and two names of one file.
#pragma once

#include <string>

#include "base/status.h"

namespace files {

// The folder `path` is in, as a path that opens it: "." for a bare name,
// "/" for a name at the root. The path is read as text; no link is followed.
std::string DirectoryOf(const std::string& path);

// What `path` names once symbolic links are followed, a dangling one
// included (its target is where a new file goes); a failure (ELOOP) after 40
// links. A link that cannot be read ends the walk there, for the open to say why.
base::Result<std::string> Resolve(const std::string& path);

// Whether `a` and `b` both name one file that is there (links followed, so
// a symbolic or hard link to it counts).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace files
