// The command line of synthscope: each valid form and each kind of mistake.
#include "app/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

TEST(Options, ValidForms) {
  struct Case {
    Args args;
    int output_key;
    std::string driver, record;
    bool list, help;
    // Unless --midi is given, both ALSA and JACK MIDI input are expected.
    int midi = app::MidiAlsa | app::MidiJack;
  };
  // output_key holds a character, from '1' for alsa to '4' for none, and is 0 when --output is
  // absent; a digit is taken as the key itself. --driver may come before --output. The argument
  // after --record is its value even when it looks like an option. --help does not stop later
  // options from being read, and a repeated --output keeps the last.
  const Case cases[] = {
      {{}, 0, "", "", false, false},
      {{"--output", "alsa"}, '1', "", "", false, false},
      {{"--output", "oss"}, '2', "", "", false, false},
      {{"--output", "jack", "--driver", "system"}, '3', "system", "", false, false},
      {{"--output", "none", "--driver", "1"}, '4', "1", "", false, false},
      {{"--output", "3"}, '3', "", "", false, false},
      {{"--driver", "2", "--output", "1"}, '1', "2", "", false, false},
      {{"--record", "take.wav"}, 0, "", "take.wav", false, false},
      {{"--record", "--list"}, 0, "", "--list", false, false},  // a value, whatever it looks like
      {{"--list"}, 0, "", "", true, false},
      {{"--help", "--output", "jack"}, '3', "", "", false, true},
      {{"--output", "alsa", "--output", "none"}, '4', "", "", false, false},  // the last one counts
      {{"--midi", "alsa"}, 0, "", "", false, false, app::MidiAlsa},
      {{"--midi", "jack", "--output", "jack"}, '3', "", "", false, false, app::MidiJack},
      {{"--midi", "none"}, 0, "", "", false, false, 0},
  };
  for (const Case& c : cases) {
    app::Options o;
    std::string error;
    // ASSERT stops the test at the first form that fails to parse, printing its arguments and the
    // error.
    ASSERT_TRUE(app::ParseOptions(c.args, o, error)) << ::testing::PrintToString(c.args) << ": " << error;
    EXPECT_EQ(o.output_key, c.output_key) << ::testing::PrintToString(c.args);
    EXPECT_EQ(o.driver, c.driver) << ::testing::PrintToString(c.args);
    EXPECT_EQ(o.record, c.record) << ::testing::PrintToString(c.args);
    EXPECT_EQ(o.list, c.list) << ::testing::PrintToString(c.args);
    EXPECT_EQ(o.help, c.help) << ::testing::PrintToString(c.args);
    EXPECT_EQ(o.midi, c.midi) << ::testing::PrintToString(c.args);
  }
}

// Each mistake gets one line that names it and the valid choices.
TEST(Options, MistakesAreNamedWithTheChoices) {
  struct Case {
    Args args;
    std::string error;
  };
  // Names are matched exactly, so 'JACK' and '-o' are refused, and an empty value counts as
  // missing. --note-length takes plain decimals only: '1e1' is refused although it means 10, and
  // so is '0.5s' for its trailing letter. The values 0, 61 and -1 fall outside 0.01 to 60.
  // --driver alone is refused because it needs an output type.
  const Case cases[] = {
      {{"--loud"},
       "unknown option '--loud' (the options are --output, --driver, --record, --midi, --patch, --keys, --labels, "
       "--gate, --note-length, --scale, --list, --list-patches, --help and --version)"},
      {{"-o", "jack"},
       "unknown option '-o' (the options are --output, --driver, --record, --midi, --patch, --keys, --labels, "
       "--gate, --note-length, --scale, --list, --list-patches, --help and --version)"},
      {{"jack"},
       "unknown option 'jack' (the options are --output, --driver, --record, --midi, --patch, --keys, --labels, "
       "--gate, --note-length, --scale, --list, --list-patches, --help and --version)"},
      {{"--output"}, "--output needs a value: alsa, oss, jack, none, or 1 to 4"},
      {{"--output", ""}, "--output needs a value: alsa, oss, jack, none, or 1 to 4"},
      {{"--output", "pulse"}, "no output type 'pulse' (the types are alsa, oss, jack, none, or 1 to 4)"},
      {{"--output", "5"}, "no output type '5' (the types are alsa, oss, jack, none, or 1 to 4)"},
      {{"--output", "JACK"}, "no output type 'JACK' (the types are alsa, oss, jack, none, or 1 to 4)"},
      {{"--output", "jack", "--driver"}, "--driver needs a value: a driver's name or number, as --list shows them"},
      {{"--record"}, "--record needs a value: the WAV file to write"},
      {{"--driver", "system"}, "--driver needs --output (alsa, oss, jack, none, or 1 to 4)"},
      {{"--midi"}, "--midi needs a value: alsa, jack or none"},
      {{"--midi", "both"}, "no MIDI input 'both' (the choices are alsa, jack or none)"},
      {{"--gate"}, "--gate needs a value: on or off"},
      {{"--gate", "yes"}, "--gate is on or off, not 'yes'"},
      {{"--note-length"}, "--note-length needs a value: seconds, from 0.01 to 60"},
      {{"--note-length", "0"}, "--note-length is a number of seconds from 0.01 to 60, not '0'"},
      {{"--note-length", "61"}, "--note-length is a number of seconds from 0.01 to 60, not '61'"},
      {{"--note-length", "-1"}, "--note-length is a number of seconds from 0.01 to 60, not '-1'"},
      {{"--note-length", "0.5s"}, "--note-length is a number of seconds from 0.01 to 60, not '0.5s'"},
      {{"--note-length", "1e1"}, "--note-length is a number of seconds from 0.01 to 60, not '1e1'"},
      {{"--note-length", "."}, "--note-length is a number of seconds from 0.01 to 60, not '.'"},
  };
  for (const Case& c : cases) {
    app::Options o;
    std::string error;
    // Each case starts with fresh Options, and only the false result and the error text are
    // compared, not what was filled in.
    EXPECT_FALSE(app::ParseOptions(c.args, o, error)) << ::testing::PrintToString(c.args);
    EXPECT_EQ(error, c.error);
    // npos here means the message has no line break, so it prints as one line.
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

// The gate: the config's (the arguments before `given_from`) and the command
// line's apart, since a patch comes between them; the last of each counts.
TEST(Options, GateAndNoteLength) {
  struct Case {
    Args args;
    // given_from is the index of the first command-line argument; every argument before it comes
    // from the config.
    std::size_t given_from;
    std::optional<bool> config_gate, gate;
    double note_length;
  };
  // With given_from 2, {--gate on --gate off} puts on in config_gate and off in gate. With
  // given_from 0 both are command-line arguments, and the last one, on, counts. The note length is
  // not split this way: 2 then .3 ends at 0.3, and it stays 0.6 when not given. '.3' is accepted
  // with no leading digit.
  const Case cases[] = {
      {{}, 0, std::nullopt, std::nullopt, 0.6},
      {{"--gate", "on"}, 0, std::nullopt, true, 0.6},
      {{"--gate", "off"}, 0, std::nullopt, false, 0.6},
      {{"--gate", "on"}, 2, true, std::nullopt, 0.6},
      {{"--gate", "on", "--gate", "off"}, 2, true, false, 0.6},
      {{"--gate", "off", "--gate", "on"}, 0, std::nullopt, true, 0.6},
      {{"--note-length", "1.25"}, 0, std::nullopt, std::nullopt, 1.25},
      {{"--note-length", "0.01"}, 0, std::nullopt, std::nullopt, 0.01},
      {{"--note-length", "60"}, 0, std::nullopt, std::nullopt, 60.0},
      {{"--note-length", "2", "--note-length", ".3"}, 2, std::nullopt, std::nullopt, 0.3},
  };
  for (const Case& c : cases) {
    app::Options o;
    std::string error;
    ASSERT_TRUE(app::ParseOptions(c.args, o, error, c.given_from)) << ::testing::PrintToString(c.args) << error;
    EXPECT_EQ(o.config_gate, c.config_gate) << ::testing::PrintToString(c.args);
    EXPECT_EQ(o.gate, c.gate) << ::testing::PrintToString(c.args);
    EXPECT_EQ(o.note_length, c.note_length) << ::testing::PrintToString(c.args);
  }
}

TEST(Options, DriversByNumberOrName) {
  const std::vector<std::string> names = {"default", "pulse", "2"};
  struct Case {
    std::string wanted;
    int index;
  };
  // A number is a position counted from 1 and is tried before names. So '2' picks 'pulse' at index
  // 1, not the driver named '2' at index 2, which is reached as '3'.
  for (const Case& c : {Case{"1", 0}, Case{"2", 1}, Case{"3", 2}, Case{"pulse", 1}, Case{"default", 0}}) {
    std::string error;
    EXPECT_EQ(app::FindDriver(c.wanted, names, error), c.index) << c.wanted;
  }
  // Zero, a number past the end, a negative number, a name in the wrong case, an empty string and
  // a number far past the end all return -1. Each comes with the full list of drivers, numbered
  // from 1.
  for (const std::string wanted : {"0", "4", "-1", "Pulse", "", "99999999999"}) {
    std::string error;
    EXPECT_EQ(app::FindDriver(wanted, names, error), -1) << wanted;
    EXPECT_EQ(error, "no driver '" + wanted + "' (the drivers are 1 'default', 2 'pulse', 3 '2')");
  }
  std::string error;
  // With no drivers at all, the error says so instead of listing none.
  EXPECT_EQ(app::FindDriver("system", {}, error), -1);
  EXPECT_EQ(error, "no driver 'system' (this output type has no drivers here)");
}

}  // namespace

namespace {

// The window's scale: the whole multiples shown pixel for pixel, or a
// reduction from 0.75 to 1; anything else is named with the choices.
TEST(Options, ScaleTakesWholeMultiplesOrAReductionFromThreeQuarters) {
  struct Case {
    std::string value;
    double scale;  // 0: a mistake
  };
  // The accepted values are 1, 2 and 3, written with or without '.0', and reductions from 0.75 to
  // 1 such as 0.9. 0.5 is below the range, 1.5 is not a whole multiple and 4 is too large. '1e0'
  // is refused for its exponent form.
  const Case cases[] = {{"1", 1},   {"2", 2},   {"3", 3}, {"0.75", 0.75}, {"0.9", 0.9}, {"1.0", 1}, {"2.0", 2},
                        {"0.5", 0}, {"1.5", 0}, {"4", 0}, {"-1", 0},      {"1e0", 0},   {".", 0},   {"x", 0}};
  for (const Case& c : cases) {
    app::Options o;
    std::string error;
    EXPECT_EQ(app::ParseOptions({"--scale", c.value}, o, error), c.scale != 0) << c.value;
    // For a refused value, scale stays 0, the same as when --scale is not given.
    EXPECT_EQ(o.scale, c.scale) << c.value;
    EXPECT_EQ(error, c.scale != 0 ? "" : "--scale is 1, 2 or 3, or a reduction from 0.75 to 1, not '" + c.value + "'");
  }
  app::Options o;
  std::string error;
  EXPECT_FALSE(app::ParseOptions({"--scale"}, o, error));
  EXPECT_EQ(error, "--scale needs a value: 1, 2, 3 or 0.75 to 1");
  // The same Options is parsed again with no arguments, and scale stays 0, meaning no scale was
  // chosen.
  EXPECT_TRUE(app::ParseOptions({}, o, error));
  EXPECT_EQ(o.scale, 0);  // the screen decides
}

}  // namespace
