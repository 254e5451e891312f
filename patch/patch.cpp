#include "patch/patch.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "files/user_files.h"

namespace patch {

namespace {

enum Field { Wave, Counter, Freq, Ampl, Phase, FieldCount };
constexpr const char* FieldNames[FieldCount] = {"wave", "counter", "freq", "ampl", "phase"};
constexpr const char* OscNames[synth::OscillatorCount] = {"osc1", "lfo1", "lfo2", "lfo3", "lfo4"};
constexpr int Fields = 1 + synth::OscillatorCount * FieldCount;  // the note, then each oscillator's

std::string Shortest(float v) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, v);
  return std::string(text, result.ptr);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool WholeNumber(std::string_view text, std::int32_t& out) {
  if (!text.empty() && text.front() == '+') return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool Number(std::string_view text, float& out) {
  if (text.empty() || text.front() == '+') return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// OSC1's frequency follows the note: it is not a field of its own.
bool IsField(int o, int f) { return !(o == 0 && f == Freq); }

// The index of a field by its name: 0 for the note, else 1 + osc * FieldCount + field.
int FieldIndex(std::string_view name) {
  if (name == "note") return 0;
  for (int o = 0; o < synth::OscillatorCount; ++o)
    for (int f = 0; f < FieldCount; ++f)
      if (IsField(o, f) && name == std::string(OscNames[o]) + "." + FieldNames[f]) return 1 + o * FieldCount + f;
  return -1;
}

std::string FieldName(int index) {
  if (index == 0) return "note";
  return std::string(OscNames[(index - 1) / FieldCount]) + "." + FieldNames[(index - 1) % FieldCount];
}

}  // namespace

std::string Write(const synth::SynthState& s) {
  std::ostringstream out;
  out << Header << "\n";
  out << "note = " << static_cast<std::int32_t>(s.Note) << "\n";
  for (int o = 0; o < synth::OscillatorCount; ++o) {
    const synth::Oscillator& osc = *s.Oscillators(o);
    const std::string name = OscNames[o];
    out << name << ".wave = " << static_cast<std::int32_t>(osc.Wave) << "\n";
    out << name << ".counter = " << s.TypeCounter[o] << "\n";
    if (o > 0) out << name << ".freq = " << Shortest(osc.Freq) << "\n";
    out << name << ".ampl = " << Shortest(osc.Ampl) << "\n";
    out << name << ".phase = " << Shortest(osc.Phase) << "\n";
  }
  return out.str();
}

bool Read(std::string_view text, synth::SynthState& s, std::string& error) {
  std::int32_t ints[Fields] = {};
  float floats[Fields] = {};
  bool seen[Fields] = {};
  int line_number = 0;
  bool header = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    const auto fail = [&](const std::string& what) {
      error = std::to_string(line_number) + ": " + what;
      return false;
    };
    if (!header) {
      if (line != Header) return fail(std::string("not a synthscope patch (the first line is not \"") + Header + "\")");
      header = true;
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return fail("not a name = value line");
    const std::string_view name = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
    const int index = FieldIndex(name);
    if (index < 0) return fail("unknown setting '" + std::string(name) + "'");
    if (seen[index]) return fail(std::string(name) + " is given twice");
    seen[index] = true;
    const int field = index == 0 ? -1 : (index - 1) % FieldCount;
    if (index == 0 || field == Wave || field == Counter) {
      if (!WholeNumber(value, ints[index]))
        return fail(std::string(name) + ": '" + std::string(value) + "' is not a whole number");
      if (field == Wave && (ints[index] < synth::WaveSine || ints[index] > synth::WaveNoise))
        return fail(std::string(name) + " must be 1 to 5, not " + std::string(value));
      if (field == Counter && (ints[index] < 0 || ints[index] > 5))
        return fail(std::string(name) + " must be 0 to 5, not " + std::string(value));
    } else {
      if (!Number(value, floats[index]))
        return fail(std::string(name) + ": '" + std::string(value) + "' is not a number");
      if (!std::isfinite(floats[index]) || floats[index] < 0)
        return fail(std::string(name) + " must be a number from 0 up, not " + std::string(value));
    }
  }
  if (!header) {
    error = "1: not a synthscope patch (the file is empty)";
    return false;
  }
  for (int i = 0; i < Fields; ++i) {
    if (!seen[i] && (i == 0 || IsField((i - 1) / FieldCount, (i - 1) % FieldCount))) {
      error = std::to_string(line_number + 1) + ": " + FieldName(i) + " is missing";
      return false;
    }
  }
  synth::SynthState read;
  read.Note = ints[0];
  for (int o = 0; o < synth::OscillatorCount; ++o) {
    const int base = 1 + o * FieldCount;
    synth::Oscillator& osc = *read.Oscillators(o);
    osc.Wave = ints[base + Wave];
    if (o > 0) osc.Freq = floats[base + Freq];
    osc.Ampl = floats[base + Ampl];
    osc.Phase = floats[base + Phase];
    read.TypeCounter[o] = ints[base + Counter];
  }
  read.OSC1.Freq = float(s.OSC1.Freq);  // as the voice has it: the note sets it
  synth::CopySettings(read, s);
  return true;
}

bool Load(const std::string& path, synth::SynthState& s, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    error = path + ": cannot be read";
    return false;
  }
  std::string why;
  if (!Read(text.str(), s, why)) {
    error = path + ":" + why;
    return false;
  }
  for (synth::Oscillator* o : s.All()) o->LoadActual();
  return true;
}

bool Save(const std::string& path, const synth::SynthState& s, std::string& error) {
  return files::WriteAtomically(path, Write(s), error);
}

}  // namespace patch
