// The config file: defaults for the options, one `name = value` line each
// (output, driver, keys, midi, patch, labels, gate, note-length, scale, as the
// options of the same names take them), `#` comments (a whole line, or after a value from a `#`
// that follows a blank: `keys = qwerty   # laptop`) and blank lines; lines
// may end in LF, CR LF or CR alone. Options given on the command line win.
// The file is $XDG_CONFIG_HOME/synthscope/config, or
// ~/.config/synthscope/config; there need not be one. It is read only as a
// regular file of at most 1 MiB (files/read_small_file.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace app {

// Where the config file is looked for; "" when neither XDG_CONFIG_HOME nor
// HOME is set.
std::string ConfigPath();

// The file's settings as command-line options (--output VALUE ...), to come
// before the command line's own. A missing file gives none. A mistake is a
// failure saying "PATH:LINE: what" (or "PATH: why"), control bytes escaped.
base::Result<std::vector<std::string>> ReadConfig(const std::string& path);

// The settings in a config file's `text` as ReadConfig takes them, its
// mistakes said as being in the file at `path`.
base::Result<std::vector<std::string>> ParseConfig(std::string_view text, const std::string& path);

// Sets one setting in the file: the value of its first line changed (the
// spacing and a comment after it kept), or a line added; every other line
// stays as it was. The file is read again just before the write, under its
// lock, and written as a kept file (files/kept_file.h): through a symbolic
// link, its mode and owner kept, a read-only or unreadable file left alone.
// The file (and its folder) made if need be.
base::Status SetConfigValue(const std::string& path, const std::string& name, const std::string& value);

}  // namespace app
