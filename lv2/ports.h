// The plugin's ports: MIDI in, the stereo output, then a control for each
// setting of the settings table that has a port, in the table's port order
// (settings/setting_table.h: its symbol is the setting's name with '_' for
// '.', its range 0 to what a MIDI knob reaches, its default the start value).
// The bundle's Turtle is generated from the same table (make_ttl.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "settings/setting_table.h"

namespace plugin {

inline constexpr const char* Uri = "urn:synthscope:plugin";             // as manifest.ttl.in names it
inline constexpr const char* PatchKey = "urn:synthscope:plugin#patch";  // the state: a patch text

enum Port : std::uint32_t {
  MidiIn = 0,
  OutLeft = 1,
  OutRight = 2,
  FirstControl = 3,  // the controls, in the table's port order
};

inline constexpr std::uint32_t ControlCount = settings::PortCount();
inline constexpr std::uint32_t PortCount = FirstControl + ControlCount;

// The table's row of each control, by port order.
inline constexpr auto ControlRows = [] {
  std::array<int, ControlCount> rows{};
  for (int i = 0; i < settings::SettingCount; ++i)
    if (settings::Table[i].port >= 0) rows[settings::Table[i].port] = i;
  return rows;
}();

// The setting of control `i` (0 to ControlCount - 1).
inline const settings::Setting& ControlSetting(std::uint32_t i) { return settings::Table[ControlRows[i]]; }

// A port's symbol: the setting's name with '_' for '.'.
inline std::string PortSymbol(const settings::Setting& row) {
  std::string symbol = row.name;
  for (char& c : symbol)
    if (c == '.') c = '_';
  return symbol;
}

}  // namespace plugin
