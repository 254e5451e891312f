// The bundle's presets, one per factory sound (share/patches/NAME.patch):
// each a pset:Preset named urn:synthscope:preset:NAME, with a readable label
// (the name, its '-' and '_' as spaces, its first letter capital), the
// sound's description, every control port's value and the plugin's state,
// the patch text as the plugin's save() writes it. A host that restores one
// into an instance (state, then ports, lilv's order, or ports first) plays
// what the patch plays in synthscope-render: the ports hold the state's own
// values, which the instance takes as no change (instance.h).
//
// manifest.ttl lists them (ManifestPrefix once, then a ManifestEntry
// each); presets.ttl describes them (PresetsHeader, then a PresetResource
// each).
#pragma once

#include <string>
#include <string_view>

#include "synth/settings.h"

namespace plugin {

std::string PresetUri(std::string_view name);
std::string PresetLabel(std::string_view name);

// What the manifest's own prefixes lack for its entries.
std::string ManifestPrefix();
std::string ManifestEntry(std::string_view name);

std::string PresetsHeader();
// `description` is one line of UTF-8, or empty for none.
std::string PresetResource(std::string_view name, std::string_view description, const synth::Settings& s,
                           const synth::WaveCounters& counters);

}  // namespace plugin
