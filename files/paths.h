// Paths as the file system reads them: the folder a path is in, and what a
// path names once symbolic links are followed.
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

}  // namespace files
