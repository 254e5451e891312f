// The config file: defaults for the options, one `name = value` line each
// (output, driver, keys, midi, patch, labels, as the options of the same
// names take them), `#` comments and blank lines. Options given on the command
// line win. The file is $XDG_CONFIG_HOME/synthscope/config, or
// ~/.config/synthscope/config; there need not be one.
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
// failure saying "PATH:LINE: what".
base::Result<std::vector<std::string>> ReadConfig(const std::string& path);

// The settings in a config file's `text` as ReadConfig takes them, its
// mistakes said as being in the file at `path`.
base::Result<std::vector<std::string>> ParseConfig(std::string_view text, const std::string& path);

// Sets one setting in the file (replacing its line, or adding one), the
// rest kept as it was; the file (and its folder) made if need be, written
// atomically.
base::Status SetConfigValue(const std::string& path, const std::string& name, const std::string& value);

}  // namespace app
