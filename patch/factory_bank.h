// The factory bank: named sounds that ship with the program, one patch file
// each (share/patches/NAME.patch in the sources, installed to
// $datadir/synthscope/patches), and the player's own in the patch folder
// (patch_folder.h). A sound's name is its file's name without `.patch`; its
// description is the file's first comment line after the header, `# ` and
// one line of text, which the patch reader skips.
//
// The bank's folder is the first of these that is a folder: the sources' own,
// for a program run from its build tree (its executable under the build
// folder: it plays the bank it was built with); then the install prefix's;
// then the Debian package's (/usr/share/synthscope/patches, where the package
// puts it whatever prefix the build had). Each is fixed when the program is
// built; an installed program never reads the sources, even on the machine
// that built it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace patch {

struct Sound {
  std::string name;         // the file's name without .patch, as found (not escaped)
  std::string description;  // the first comment line's text; "" when it has none
  std::string path;
};

// At most this many sounds are listed from one folder, and a description is
// cut at this many bytes: a folder or a file is the player's, unbounded.
inline constexpr std::size_t MaxSounds = 4096;
inline constexpr std::size_t MaxDescriptionBytes = 200;

// The folders the bank is looked for in, in the order above.
std::vector<std::string> BankFolders();

// The first of BankFolders() that is a folder, or "" when none is.
std::string BankFolder();

// The description of a patch's text: its first `#` line after the header,
// without the `#` and the blanks after it, cut at MaxDescriptionBytes; "" for
// none.
std::string Description(std::string_view text);

// The sounds of `folder`, sorted by name: each regular file NAME.patch of at
// most 1 MiB, read for its description only (a file that cannot be read is
// listed with none). An empty list for a folder that is not there; a
// failure when it cannot be read.
base::Result<std::vector<Sound>> SoundsIn(const std::string& folder);

// Whether a --patch argument is a sound's name rather than a file's: not
// empty, no '/', not ending in ".patch", not "." or "..".
bool IsSoundName(std::string_view text);

struct Found {
  std::string path;
  bool factory = false;  // the bank's, which the program reads and never writes
};

// The sound named `name`: the bank's first, then the player's own; a
// failure naming it (escaped) and how to list the sounds when neither has it.
base::Result<Found> FindSound(const std::string& name);

}  // namespace patch
