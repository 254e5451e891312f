/*
 * Builds the Turtle text for the presets. PresetUri and PresetLabel derive a preset's subject and
 * label from its name, and ManifestEntry and PresetResource both call them, so a manifest entry
 * and its description always name the same resource. PresetResource adds each control's value and
 * the patch text that the plugin's state holds.
 */
#include "lv2/preset_ttl.h"

#include <cstdio>

#include "lv2/ports.h"
#include "lv2/turtle_text.h"
#include "patch/patch.h"
#include "synth/setting_values.h"

namespace plugin {

namespace {

// A name as a URI's last piece: letters, digits and "-._~" as they are, any
// other byte percent-encoded, so that any file name makes a valid URI.
std::string UriPiece(std::string_view name) {
  std::string out;
  for (const char c : name) {
    // The byte goes through unsigned char so a UTF-8 byte prints as two hex digits: "é" (C3 A9)
    // becomes "%C3%A9" and a space becomes "%20". `escape` holds those three characters and the
    // terminator.
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += c;
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", byte);
      out += escape;
    }
  }
  return out;
}

}  // namespace

std::string PresetUri(std::string_view name) { return "urn:synthscope:preset:" + UriPiece(name); }

// "warm_pad-2" becomes "Warm pad 2". Only an ASCII lowercase first letter is capitalised, so a
// name that starts with a digit or another byte keeps it, and an empty name stays empty.
std::string PresetLabel(std::string_view name) {
  std::string label(name);
  for (char& c : label)
    if (c == '-' || c == '_') c = ' ';
  if (!label.empty() && label[0] >= 'a' && label[0] <= 'z') label[0] = static_cast<char>(label[0] - 'a' + 'A');
  return label;
}

std::string ManifestPrefix() { return "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"; }

std::string ManifestEntry(std::string_view name) {
  return "\n<" + PresetUri(name) + ">\n    a pset:Preset ;\n    lv2:appliesTo <" + Uri + "> ;\n    rdfs:label " +
         Quoted(PresetLabel(name)) + " ;\n    rdfs:seeAlso <presets.ttl> .\n";
}

std::string PresetsHeader() {
  return R"(@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .
@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .
@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .
@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .
@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .

# Generated from the factory sounds (share/patches) by make_presets.

# What the plugin's state holds.
<)" + std::string(PatchKey) +
         R"(>
    a rdf:Property ;
    rdfs:label "patch" ;
    rdfs:comment "The sound as a synthscope patch text: every setting, the note, the phases and the waveform counters included." ;
    rdfs:range atom:String .
)";
}

std::string PresetResource(std::string_view name, std::string_view description, const synth::Settings& s,
                           const synth::WaveCounters& counters) {
  std::string ttl = "\n<" + PresetUri(name) + ">\n    a pset:Preset ;\n    lv2:appliesTo <" + Uri + "> ;\n";
  ttl += "    rdfs:label " + Quoted(PresetLabel(name)) + " ;\n";
  // An empty description writes no rdfs:comment at all.
  if (!description.empty()) ttl += "    rdfs:comment " + Quoted(description) + " ;\n";
  ttl += "    lv2:port";
  // Each value is read back through GetSetting and written with Decimal, so the port holds the
  // very float that the state below gives that setting.
  for (std::uint32_t i = 0; i < ControlCount; ++i) {
    const settings::Setting& row = ControlSetting(i);
    ttl += std::string(i == 0 ? " [\n" : " , [\n") + "        lv2:symbol " + Quoted(PortSymbol(row)) +
           " ;\n        pset:value " + Decimal(synth::GetSetting(s, counters, row)) + "\n    ]";
  }
  // Quoted escapes the patch text's line breaks as \n, so the whole patch stands as one Turtle
  // string.
  ttl += " ;\n    state:state [\n        <" + std::string(PatchKey) + "> " + Quoted(patch::Write(s, counters)) +
         "\n    ] .\n";
  return ttl;
}

}  // namespace plugin
