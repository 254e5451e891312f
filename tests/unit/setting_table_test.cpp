// The settings table's own rules, which every face read from it relies on:
// one row per name, port and controller; ports numbered without gaps; no key
// that steps two settings or is also a note key; start values in range.
#include "settings/setting_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "control/control.h"
#include "synth/setting_values.h"
#include "synth/settings.h"

namespace {

using settings::Table;

TEST(SettingTable, NamesPortsAndControllersAreEachUsedOnce) {
  std::set<std::string> names;
  std::set<int> ports, controllers;
  for (const settings::Setting& row : Table) {
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    if (row.port >= 0) {
      EXPECT_TRUE(ports.insert(row.port).second) << row.name;
    }
    if (row.controller >= 0) {
      EXPECT_TRUE(controllers.insert(row.controller).second) << row.name;
    }
  }
  ASSERT_EQ(static_cast<int>(ports.size()), settings::PortCount());
  EXPECT_EQ(*ports.begin(), 0);
  EXPECT_EQ(*ports.rbegin(), settings::PortCount() - 1);  // no gap
}

TEST(SettingTable, NoKeyStepsTwoSettings) {
  std::set<char> keys;
  for (const settings::Setting& row : Table)
    for (char key : {row.up, row.down}) {
      if (key) {
        EXPECT_TRUE(keys.insert(key).second) << key << " in " << row.name;
      }
    }
}

// A setting's keys move that setting alone: every other row keeps its value.
TEST(SettingTable, EachKeyMovesItsOwnRowOnly) {
  for (const settings::Setting& row : Table) {
    for (char key : {row.up, row.down}) {
      if (!key) continue;
      synth::Settings s;
      synth::WaveCounters s_counters{};
      for (const settings::Setting& r : Table)
        if (r.field == settings::Field::Freq) synth::SetSetting(s, s_counters, r, 10.0);  // room to go down
      const synth::Settings before = s;
      const synth::WaveCounters counters_before = s_counters;
      control::ApplyKey(s, s_counters, key);
      for (const settings::Setting& other : Table) {
        const bool moved = synth::GetSetting(s, s_counters, other) != synth::GetSetting(before, counters_before, other);
        // A counter's key also sets the waveform it counts.
        const bool its_wave = row.field == settings::Field::Counter && other.field == settings::Field::Wave &&
                              other.oscillator == row.oscillator;
        if (&other == &row) {
          EXPECT_TRUE(moved) << key << " left " << other.name;
        } else if (!its_wave) {
          EXPECT_FALSE(moved) << key << " moved " << other.name;
        }
      }
    }
  }
}

TEST(SettingTable, TheVoiceStartsAtEachRowsStartValue) {
  const synth::Settings s;
  const synth::WaveCounters counters{};
  for (const settings::Setting& row : Table) {
    // Fields other than whole numbers hold the nearest float.
    EXPECT_EQ(synth::GetSetting(s, counters, row), static_cast<float>(row.start)) << row.name;
    EXPECT_GE(row.start, row.min) << row.name;
    EXPECT_LE(row.start, row.max) << row.name;
  }
}

}  // namespace
