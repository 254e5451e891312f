#include "app/config.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/options.h"
#include "files/atomic_write.h"
#include "files/paths.h"
#include "files/user_files.h"

namespace app {

namespace {

constexpr const char* Names[] = {"output", "driver", "keys", "midi", "patch", "labels"};

std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

}  // namespace

std::string ConfigPath() { return files::XdgPath("XDG_CONFIG_HOME", ".config", "synthscope/config"); }

base::Result<std::vector<std::string>> ReadConfig(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    if (errno == ENOENT || errno == ENOTDIR) return std::vector<std::string>{};  // no config: nothing to take
    return base::Status::Failure(path + ": " + std::strerror(errno));
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return ParseConfig(text, path);
}

base::Result<std::vector<std::string>> ParseConfig(std::string_view text, const std::string& path) {
  std::vector<std::string> args;
  int number = 0;
  bool driver = false, output = false;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string line(text.substr(start, end - start));
    start = end + 1;
    ++number;
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    const auto fail = [&](const std::string& what) {
      return base::Status::Failure(path + ":" + std::to_string(number) + ": " + what);
    };
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos) return fail("not a name = value line");
    const std::string name = Trim(trimmed.substr(0, equals)), value = Trim(trimmed.substr(equals + 1));
    bool known = false;
    for (const char* n : Names) known = known || name == n;
    if (!known)
      return fail("unknown setting '" + name + "' (the settings are output, driver, keys, midi, patch and labels)");
    // Each value as the option of the same name takes it.
    Options checked;
    std::string why;
    const std::vector<std::string> option = {"--" + name, value};
    if (name != "driver" && !ParseOptions(option, checked, why)) return fail(why);
    if (value.empty()) return fail(name + " needs a value");
    driver = driver || name == "driver";
    output = output || name == "output";
    args.insert(args.end(), option.begin(), option.end());
  }
  if (driver && !output) return base::Status::Failure(path + ": driver needs output");
  return args;
}

base::Status SetConfigValue(const std::string& path, const std::string& name, const std::string& value) {
  std::vector<std::string> lines;
  {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  bool set = false;
  for (std::string& line : lines) {
    const std::string text = Trim(line);
    const std::size_t equals = text.find('=');
    if (set || text.empty() || text[0] == '#' || equals == std::string::npos || Trim(text.substr(0, equals)) != name)
      continue;
    line = name + " = " + value;
    set = true;
  }
  if (!set) lines.push_back(name + " = " + value);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  if (base::Status made = files::MakeFolders(files::DirectoryOf(path)); !made) return made;
  return files::WriteAtomically(path, text);
}

}  // namespace app
