/*
 * Builds the plain-text lines of the scope's label overlay from the settings alone. The lines are
 * a note line (number, name, frequency, gate), one line per oscillator, a colour legend, the
 * chosen layout's help lines made ASCII and a closing key line. Every formatted line goes through
 * Line, so each one is capped at what its 160-byte buffer holds.
 */
#include "control/labels.h"

#include <cstdarg>
#include <cstdio>

#include "control/control.h"
#include "settings/setting_table.h"
#include "synth/voice.h"
#include "synth/wave.h"

namespace control {

namespace {

// Wave numbers 1 to WaveCount index the name table directly; any other number, 0 or negative
// included, shows WaveNames[0].
const char* WaveName(std::int32_t wave) {
  return wave >= 1 && wave <= settings::WaveCount ? settings::WaveNames[wave] : settings::WaveNames[0];
}

std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// vsnprintf truncates output longer than the buffer to 159 characters plus its terminator, so an
// overlong line is cut rather than overflowing. The format attribute lets the compiler check the
// arguments against the format.
std::string Line(const char* format, ...) {
  char text[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// The help line's ASCII form (QWERTZ's ö shown as oe).
std::string Ascii(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Drops every line end and turns the two UTF-8 bytes of ö, as Help writes them, into "oe",
    // skipping both. A lone 0xC3 as the last byte is kept as it is.
    if (line[i] == '\xC3' && i + 1 < line.size() && line[i + 1] == '\xB6') {
      out += "oe";
      ++i;
    } else if (line[i] != '\n') {
      out += line[i];
    }
  }
  return out;
}

}  // namespace

std::string NoteName(std::int32_t note) {
  static const char* const names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  // The sum is taken in long long so a note near the int32 maximum cannot overflow when 11 is
  // added.
  const long long midi = static_cast<long long>(note) + 11;  // MIDI 69 is A4, note 58
  // Floors for negative values too: note -12 gives midi -1, octave (-1 - 11) / 12 - 1 = -2 and
  // step 11, so "B-2"; note 61 gives midi 72, "C5".
  const long long octave = (midi >= 0 ? midi / 12 : (midi - 11) / 12) - 1;
  const long long step = ((midi % 12) + 12) % 12;
  return names[step] + std::to_string(octave);
}

std::vector<std::string> LabelLines(const synth::Settings& s, const KeyLayout& layout) {
  // Trace names are padded to five characters so the columns line up. targets[i] names what
  // modulator i changes in OSC1, and OSC1's entry is empty because it is never shown.
  static const char* const traces[synth::OscillatorCount] = {"white", "blue ", "green", "red  ", "red  "};
  static const char* const targets[synth::OscillatorCount] = {"", "amplitude", "frequency", "phase", "frequency"};
  std::vector<std::string> lines;
  const std::int32_t note = s.Note;
  // The gate on the note's line: a line more would cover more of the picture.
  lines.push_back(Line("note %d  %s  %.3f Hz  gate %s", static_cast<int>(note), NoteName(note).c_str(),
                       static_cast<double>(synth::NoteFrequency(note)), s.Gate != 0 ? "on" : "off"));
  for (int i = 0; i < synth::OscillatorCount; ++i) {
    const synth::OscillatorSettings& o = s.Oscillator(i);
    // OSC1 shows the note's frequency, not its Freq field.
    const float freq = i == 0 ? synth::NoteFrequency(note) : float(o.Freq);
    std::string state;
    // Only the modulators get a state column; synth::Acts decides from their amplitude and
    // frequency whether they act at all.
    if (i > 0)
      state =
          synth::Acts(o.Ampl, o.Freq) ? std::string("acts on OSC1 ") + targets[i] : "off (frequency or amplitude 0)";
    lines.push_back(Line("%s %s %-12s %9.3f Hz  ampl %6.3f  %s", settings::OscillatorNames[i], traces[i],
                         WaveName(o.Wave), static_cast<double>(freq), static_cast<double>(o.Ampl), state.c_str()));
  }
  lines.push_back("magenta: the centre line; OSC1 again below, on its own");
  // Help lines are passed through Ascii, so QWERTZ's ö reaches the window as "oe" and no line end
  // is left in.
  for (const std::string& help : layout.HelpLines()) lines.push_back(Ascii(help));
  lines.push_back("Ctrl+S keeps the sound, Ctrl+N starts again, Tab hides these labels");
  return lines;
}

}  // namespace control
