// Files kept for the user: where they go under the XDG base folders, and the
// folders made on demand. Their contents are written as kept files
// (kept_file.h).
#pragma once

#include <string>

#include "base/status.h"
#include "files/kept_file.h"

namespace files {

// $VARIABLE/REST, or $HOME/FALLBACK/REST when VARIABLE is unset or empty;
// "" when HOME is too. E.g. XdgPath("XDG_CONFIG_HOME", ".config", "synthscope/config").
std::string XdgPath(const char* variable, const char* fallback, const std::string& rest);

// Makes `folder` and those above it where missing; a failure says "PART: why".
base::Status MakeFolders(const std::string& folder);

}  // namespace files
