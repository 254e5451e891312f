#include "app/config.h"

#include <string_view>

#include "app/options.h"
#include "base/printable.h"
#include "files/kept_file.h"
#include "files/paths.h"
#include "files/read_small_file.h"
#include "files/user_files.h"

namespace app {

namespace {

constexpr const char* Names[] = {"output", "driver", "keys", "midi", "patch", "labels", "gate", "note-length", "scale"};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A line as the file holds it, and what ends it ("\n", "\r\n", "\r" or ""
// for a last line with no end): each is kept as it was when a setting is set.
struct Line {
  std::string_view text, end;
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  while (!text.empty()) {
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos) {
      lines.push_back({text, {}});
      break;
    }
    const std::size_t end_length = text.substr(at, 2) == "\r\n" ? 2 : 1;
    lines.push_back({text.substr(0, at), text.substr(at, end_length)});
    text.remove_prefix(at + end_length);
  }
  return lines;
}

// Where a line's comment starts: a `#` at the line's start or after a blank,
// so that `keys = qwerty   # laptop` reads qwerty and a path such as
// `patch = take#2.patch` keeps its `#`; the line's length when none.
std::size_t CommentStart(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return i;
  return line.size();
}

// A setting's line, its comment left out: the name and the value, trimmed.
struct Setting {
  std::string_view name, value;
  std::size_t value_at;  // where the value starts in the line; just after the `=` when empty
};

bool ParseSetting(std::string_view line, Setting& setting) {
  const std::string_view used = line.substr(0, CommentStart(line));
  const std::size_t equals = used.find('=');
  if (equals == std::string_view::npos) return false;
  setting.name = Trim(used.substr(0, equals));
  setting.value = Trim(used.substr(equals + 1));
  setting.value_at = setting.value.empty() ? equals + 1 : static_cast<std::size_t>(setting.value.data() - line.data());
  return true;
}

// The file's text with `name` set to `value`: its first line of that name
// changed, or a line added; every other line as it was.
std::string WithValue(std::string_view text, const std::string& name, const std::string& value) {
  const std::vector<Line> lines = SplitLines(text);
  // A line added ends as the file's lines do.
  const std::string_view end = lines.empty() || lines.front().end.empty() ? "\n" : lines.front().end;
  std::string out;
  bool set = false;
  for (const Line& line : lines) {
    Setting setting;
    if (!set && ParseSetting(line.text, setting) && setting.name == name) {
      // Only the value changes: the spacing around it and a comment after it stay.
      const std::size_t value_end = setting.value_at + setting.value.size();
      out.append(line.text.substr(0, setting.value_at));
      if (setting.value.empty()) out += ' ';
      out += value;
      out.append(line.text.substr(value_end));
      set = true;
    } else {
      out.append(line.text);
    }
    out.append(line.end);
  }
  if (!set) {
    if (!lines.empty() && lines.back().end.empty()) out += end;
    out += name + " = " + value + std::string(end);
  }
  return out;
}

}  // namespace

std::string ConfigPath() { return files::XdgPath("XDG_CONFIG_HOME", ".config", "synthscope/config"); }

base::Result<std::vector<std::string>> ReadConfig(const std::string& path) {
  bool missing = false;
  const base::Result<std::string> file = files::ReadSmallFile(path, &missing);
  if (!file) return base::Status::Failure(base::Printable(path) + ": " + file.message());
  if (missing) return std::vector<std::string>{};  // no config: nothing to take
  return ParseConfig(file.value(), path);
}

base::Result<std::vector<std::string>> ParseConfig(std::string_view text, const std::string& path) {
  std::vector<std::string> args;
  int number = 0;
  bool driver = false, output = false;
  for (const Line& line : SplitLines(text)) {
    ++number;
    if (Trim(line.text.substr(0, CommentStart(line.text))).empty()) continue;
    const auto fail = [&](const std::string& what) {
      return base::Status::Failure(base::Printable(path + ":" + std::to_string(number) + ": " + what));
    };
    Setting setting;
    if (!ParseSetting(line.text, setting)) return fail("not a name = value line");
    const std::string name(setting.name), value(setting.value);
    bool known = false;
    for (const char* n : Names) known = known || name == n;
    if (!known)
      return fail("unknown setting '" + name +
                  "' (the settings are output, driver, keys, midi, patch, labels, gate, note-length and "
                  "scale)");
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
  if (driver && !output) return base::Status::Failure(base::Printable(path) + ": driver needs output");
  return args;
}

base::Status SetConfigValue(const std::string& path, const std::string& name, const std::string& value) {
  if (base::Status made = files::MakeFolders(files::DirectoryOf(path)); !made)
    return base::Status::Failure(base::Printable(made.message()));
  return files::UpdateKeptFile(path, [&](const std::string& old) { return WithValue(old, name, value); });
}

}  // namespace app
