// Files kept for the user: where they go under the XDG base folders, the
// folders made on demand, and a file replaced atomically (written beside
// its name, handed to the disk, then renamed over it), so that a failure
// leaves what was there.
#pragma once

#include <string>

namespace files {

// $VARIABLE/REST, or $HOME/FALLBACK/REST when VARIABLE is unset or empty;
// "" when HOME is too. E.g. XdgPath("XDG_CONFIG_HOME", ".config", "synthscope/config").
std::string XdgPath(const char* variable, const char* fallback, const std::string& rest);

// Makes `folder` and those above it where missing; false with "PART: why".
bool MakeFolders(const std::string& folder, std::string& error);

// Replaces `path` with `text` atomically; false with the reason.
bool WriteAtomically(const std::string& path, const std::string& text, std::string& error);

}  // namespace files
