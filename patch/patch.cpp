/*
 * Turns settings and counters into patch text and back, row by row through settings::Table, so the
 * table's order is the written order and its names, ranges and optional flags decide what is read.
 * Read parses into a local array of values with a seen mark for each row. Only after every line
 * and every row has passed does it hand the values to synth::SetSetting, so a failure leaves the
 * caller's settings and counters as they were. Load and Save wrap Read and Write with the file
 * helpers and put the path before any message.
 */
#include "patch/patch.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "base/printable.h"
#include "files/kept_file.h"
#include "files/read_small_file.h"
#include "settings/setting_table.h"
#include "synth/setting_values.h"

namespace patch {

namespace {

std::string Shortest(float v) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, v);
  return std::string(text, result.ptr);
}

// Blanks go from both ends, but '\r' only from the end, so a file with CRLF line ends reads the
// same as one with LF ends.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A leading '+' is refused here whatever from_chars makes of it. The text must be used to its end,
// so '4x' fails, and a value outside int32 fails with result_out_of_range.
bool WholeNumber(std::string_view text, std::int32_t& out) {
  if (!text.empty() && text.front() == '+') return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// The general format takes both 0.005 and 5e-3. 'inf' and 'nan' parse here and are turned away by
// Read's isfinite check.
bool Number(std::string_view text, float& out) {
  if (text.empty() || text.front() == '+') return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// The row of a setting by its name, or -1.
int RowNamed(std::string_view name) {
  // A linear search; names must match exactly, case included.
  for (int i = 0; i < settings::SettingCount; ++i)
    if (name == settings::Table[i].name) return i;
  return -1;
}

// Rows of these four fields hold whole numbers; every other row holds a float.
bool IsWhole(const settings::Setting& row) {
  return row.field == settings::Field::Note || row.field == settings::Field::Wave ||
         row.field == settings::Field::Counter || row.field == settings::Field::Gate;
}

}  // namespace

// The header comes first, then one line per table row. Whole rows are cast to int32 so they are
// written without a point, and the others go through Shortest so that Read gets back the very same
// float.
std::string Write(const synth::Settings& s, const synth::WaveCounters& counters) {
  std::ostringstream out;
  out << Header << "\n";
  for (const settings::Setting& row : settings::Table) {
    const double value = synth::GetSetting(s, counters, row);
    out << row.name << " = ";
    if (IsWhole(row))
      out << static_cast<std::int32_t>(value);
    else
      out << Shortest(static_cast<float>(value));
    out << "\n";
  }
  return out.str();
}

base::Status Read(std::string_view text, synth::Settings& s, synth::WaveCounters& counters) {
  // Values are gathered here and reach s and counters only at the end, which is what leaves both
  // untouched on a failure.
  double values[settings::SettingCount] = {};
  bool seen[settings::SettingCount] = {};
  int line_number = 0;
  bool header = false;
  while (!text.empty()) {
    // A last line without '\n' gives npos and takes the rest of the text. A text ending in '\n'
    // gives no extra empty line, because the loop stops once the text is empty.
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    const auto fail = [&](const std::string& what) {
      return base::Status::Failure(std::to_string(line_number) + ": " + base::Printable(what));
    };
    // Only the very first line, once trimmed, may be the header; a comment or blank line before it
    // is an error.
    if (!header) {
      if (line != Header) return fail(std::string("not a synthscope patch (the first line is not \"") + Header + "\")");
      header = true;
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return fail("not a name = value line");
    // Blanks around the name and the value are trimmed, so 'note=58' reads like 'note = 58'. A
    // second '=' stays in the value, which then fails to parse.
    const std::string_view name = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
    const int index = RowNamed(name);
    if (index < 0) return fail("unknown setting '" + std::string(name) + "'");
    if (seen[index]) return fail(std::string(name) + " is given twice");
    seen[index] = true;
    const settings::Setting& row = settings::Table[index];
    if (IsWhole(row)) {
      std::int32_t whole = 0;
      if (!WholeNumber(value, whole))
        return fail(std::string(name) + ": '" + std::string(value) + "' is not a whole number");
      // The note is not checked against its row's range. Every other whole row must lie within min
      // and max: for a row of 1 to 5, a value of 6 fails.
      if (row.field != settings::Field::Note && (whole < row.min || whole > row.max))
        return fail(std::string(name) + " must be " + std::to_string(static_cast<int>(row.min)) + " to " +
                    std::to_string(static_cast<int>(row.max)) + ", not " + std::string(value));
      values[index] = whole;
    } else {
      float number = 0.0f;
      if (!Number(value, number)) return fail(std::string(name) + ": '" + std::string(value) + "' is not a number");
      // Non-finite values and values under the row's minimum are refused; the upper bound is
      // checked only for rows that settings::Bounded picks out.
      if (!std::isfinite(number) || number < row.min)
        return fail(std::string(name) + " must be a number from 0 up, not " + std::string(value));
      if (settings::Bounded(row) && number > row.max)
        return fail(std::string(name) + " must be a number from 0 to " + Shortest(static_cast<float>(row.max)) +
                    ", not " + std::string(value));
      values[index] = number;
    }
  }
  if (!header) return base::Status::Failure("1: not a synthscope patch (the file is empty)");
  // An optional row that is absent takes its start value. A required row that is absent fails
  // naming the line after the last one, so a 22-line text reports 23.
  for (int i = 0; i < settings::SettingCount; ++i)
    if (!seen[i] && settings::Table[i].optional)
      values[i] = settings::Table[i].start;
    else if (!seen[i])
      return base::Status::Failure(std::to_string(line_number + 1) + ": " + settings::Table[i].name + " is missing");
  for (int i = 0; i < settings::SettingCount; ++i) synth::SetSetting(s, counters, settings::Table[i], values[i]);
  return base::Status::Ok();
}

// Read's message already begins with the line number, so only ':' joins it, giving PATH:LINE:
// what; a file that cannot be read gives PATH: why.
base::Status Load(const std::string& path, synth::Settings& s, synth::WaveCounters& counters) {
  const base::Result<std::string> text = files::ReadSmallFile(path);
  if (!text) return base::Status::Failure(base::Printable(path) + ": " + text.message());
  const base::Status read = Read(text.value(), s, counters);
  if (!read) return base::Status::Failure(base::Printable(path) + ":" + read.message());
  return base::Status::Ok();
}

base::Status Save(const std::string& path, const synth::Settings& s, const synth::WaveCounters& counters) {
  return files::KeepFile(path, Write(s, counters));
}

}  // namespace patch
