// Writes the plugin's Turtle (synthscope.ttl) from the settings table, so
// that the ports a host sees are the table's: run at build time, the file
// named by its one argument.
#include <cstdio>
#include <string>

#include "lv2/ports.h"
#include "lv2/turtle_text.h"
#include "midi/midi_map.h"
#include "settings/setting_table.h"
#include "synth/envelope.h"

namespace {

using plugin::Decimal;
using plugin::Plain;

// Truncates toward zero through the cast to long long, so 2.9 gives "2". A caller that wants the
// nearest whole number adds 0.5 first, as Milliseconds does.
std::string Whole(double v) { return std::to_string(static_cast<long long>(v)); }

// Joins the controller numbers of the rows that have one, in table order, with commas between them
// and "and" before the last. Rows with 5, 6 and 7 give "5, 6 and 7"; a single row gives just its
// number, and none gives an empty string.
std::string ControllerList() {
  std::string list;
  int count = 0, seen = 0;
  for (const settings::Setting& row : settings::Table) count += row.controller >= 0;
  for (const settings::Setting& row : settings::Table) {
    if (row.controller < 0) continue;
    // `seen` counts the numbers placed. The first takes no separator, and the check below raises
    // `seen` to 1 after it. From then on the pre-increment brings `seen` to each number's place,
    // so it equals `count` only at the last. With 5, 6, 7: 6 makes it 2 (", "), and 7 makes it 3
    // == count (" and ").
    list += (seen == 0 ? "" : ++seen == count ? " and " : ", ") + std::to_string(row.controller);
    if (seen == 0) ++seen;
  }
  return list;
}

// A start value of the plugin's, by the field of its row.
double Start(settings::Field field) { return settings::PluginStart(*settings::Find(-1, field)); }

// Rounds to the nearest millisecond: 0.0126 s is 12.6, plus 0.5 is 13.1, which Whole truncates to
// "13 ms".
std::string Milliseconds(double seconds) { return Whole(seconds * 1000 + 0.5) + " ms"; }

// What a host shows of the plugin: how it plays, and why its envelope
// starts where it does.
std::string Comment() {
  using settings::Field;
  // The start values are read from the table when the tool runs, so the text follows any change to
  // them. The caller puts the result between double quotes without escaping it, so it must hold no
  // double quote, backslash or line break.
  return "One audible oscillator shaped by four low-frequency oscillators, with the scope's picture as an inline "
         "display. The gate starts on: the instrument is silent until a note is struck and again after it is "
         "lifted, each note shaped by an envelope that starts at attack " +
         Milliseconds(Start(Field::Attack)) + ", decay " + Plain(Start(Field::Decay)) + " s to sustain " +
         Plain(Start(Field::Sustain)) + ", release " + Milliseconds(Start(Field::Release)) + ": an attack of " +
         Milliseconds(Start(Field::Attack)) +
         " starts a note without a click, yet at once under the fingers; a release of " +
         Milliseconds(Start(Field::Release)) +
         " ends it without a click, yet short enough for staccato. With the gate off it plays the program's "
         "endless sound, bit for bit. MIDI: one note sounds at a time, the newest held; velocity sets its level on "
         "the squared curve of General MIDI, (1 - s) + s (velocity / 127)^2 with s the velocity sensitivity (64 is "
         "-12 dB, 32 is -24 dB); the pitch wheel bends OSC1 by up to the bend range each way (" +
         Plain(Start(Field::Bend)) + " semitones); program changes 0 to 4 set OSC1's waveform; controllers " +
         ControllerList() +
         " set the settings of the same names; 1 (the mod wheel) sets the vibrato's depth (LFO2's amplitude, " +
         Plain(midi::ModWheelStep) +
         " a step); 64 is the sustain pedal (notes lifted while it is down sound on until it comes up); 120 is all "
         "sound off (a " +
         Milliseconds(synth::SilenceSeconds) +
         " fade), 121 reset (the wheel to the middle, the pedal up) and 123 all notes off (the release).";
}

// Writes the body of control i's blank node, each property ending in " ;" except the last, which
// the caller closes with "]". Its index is FirstControl + i, which places the controls after MIDI
// in and the two outputs.
std::string ControlPort(std::uint32_t i) {
  const settings::Setting& row = plugin::ControlSetting(i);
  std::string port = "        a lv2:InputPort , lv2:ControlPort ;\n";
  port += "        lv2:index " + std::to_string(plugin::FirstControl + i) + " ;\n";
  port += "        lv2:symbol \"" + plugin::PortSymbol(row) + "\" ;\n";
  port += "        lv2:name \"" + std::string(row.label) + "\" ;\n";
  if (row.field == settings::Field::Wave) {
    port += "        lv2:portProperty lv2:integer , lv2:enumeration ;\n";
    // The wave's default is the row's own start value, while the gate and the other controls below
    // take PluginStart(row).
    port += "        lv2:default " + Whole(row.start) + " ;\n";
    port += "        lv2:minimum " + Whole(row.min) + " ;\n";
    port += "        lv2:maximum " + Whole(row.max) + " ;\n";
    port += "        lv2:scalePoint";
    // One scale point per waveform, with values 1 to WaveCount, each labelled with WaveNames at
    // the same index.
    for (int w = 1; w <= settings::WaveCount; ++w)
      port += std::string(w == 1 ? " " : " , ") + "[ rdfs:label \"" + settings::WaveNames[w] + "\" ; rdf:value " +
              std::to_string(w) + " ]";
    port += "\n";
  } else if (row.field == settings::Field::Gate) {
    port += "        lv2:portProperty lv2:integer , lv2:toggled ;\n";
    port += "        lv2:default " + Whole(settings::PluginStart(row)) + " ;\n";
    port += "        lv2:minimum " + Whole(row.min) + " ;\n";
    port += "        lv2:maximum " + Whole(row.max) + "\n";
  } else {
    // Only hertz, seconds and semitones get a unit; a row of any other unit is written without
    // one.
    if (row.unit == settings::Unit::Hertz) port += "        units:unit units:hz ;\n";
    if (row.unit == settings::Unit::Seconds) port += "        units:unit units:s ;\n";
    if (row.unit == settings::Unit::Semitones) port += "        units:unit units:semitone12TET ;\n";
    // Decimal keeps a point on whole values (1 becomes 1.0), so a host reads a decimal rather than
    // an integer.
    port += "        lv2:default " + Decimal(settings::PluginStart(row)) + " ;\n";
    port += "        lv2:minimum " + Decimal(row.min) + " ;\n";
    port += "        lv2:maximum " + Decimal(row.max) + "\n";
  }
  return port;
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the output path. A wrong count exits with status 2 and a failed write
  // with 1.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_ttl OUT.ttl\n");
    return 2;
  }
  std::string ttl = R"(@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .
@prefix doap:  <http://usefulinc.com/ns/doap#> .
@prefix idpy:  <http://harrisonconsoles.com/lv2/inlinedisplay#> .
@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .
@prefix midi:  <http://lv2plug.in/ns/ext/midi#> .
@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .
@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .
@prefix units: <http://lv2plug.in/ns/extensions/units#> .
@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .

# Generated from the settings table (settings/setting_table.h) by make_ttl.

# Ardour's inline display, which no schema of lv2-dev describes.
idpy:interface a lv2:ExtensionData .
idpy:queue_draw a lv2:Feature .

<)";
  ttl += plugin::Uri;
  ttl += R"(>
    a lv2:Plugin , lv2:InstrumentPlugin ;
    doap:name "synthscope" ;
    doap:license <https://spdx.org/licenses/MIT> ;
    rdfs:comment ")";
  ttl += Comment();
  ttl += R"(" ;
    lv2:requiredFeature urid:map ;
    lv2:optionalFeature lv2:hardRTCapable , idpy:queue_draw ;
    lv2:extensionData state:interface , idpy:interface ;
    lv2:port [
        a lv2:InputPort , atom:AtomPort ;
        atom:bufferType atom:Sequence ;
        atom:supports midi:MidiEvent ;
        lv2:designation lv2:control ;
        lv2:index 0 ;
        lv2:symbol "midi_in" ;
        lv2:name "MIDI in"
    ] , [
        a lv2:OutputPort , lv2:AudioPort ;
        lv2:index 1 ;
        lv2:symbol "out_left" ;
        lv2:name "Left"
    ] , [
        a lv2:OutputPort , lv2:AudioPort ;
        lv2:index 2 ;
        lv2:symbol "out_right" ;
        lv2:name "Right"
    ])";
  // The controls follow the three fixed ports in port order, each opened with ", [" and closed
  // here, so the list ends with " ." after the last.
  for (std::uint32_t i = 0; i < plugin::ControlCount; ++i) ttl += " , [\n" + ControlPort(i) + "    ]";
  ttl += " .\n";
  std::FILE* out = std::fopen(argv[1], "w");
  // fclose is checked too, since buffered text may only reach the file when it closes.
  if (!out || std::fputs(ttl.c_str(), out) < 0 || std::fclose(out) != 0) {
    std::fprintf(stderr, "make_ttl: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
