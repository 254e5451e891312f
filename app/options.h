// The command line of synthscope:
//
//   synthscope [--output TYPE] [--driver NAME|NUMBER] [--record FILE.wav] [--midi alsa|jack|none]
//              [--patch FILE] [--keys azerty|qwerty|qwertz] [--labels on|off] [--gate on|off]
//              [--note-length SECONDS] [--scale FACTOR] [--list] [--list-patches] [--help]
//              [--version]
//
// --output picks the output type as the first menu would (alsa, oss, jack,
// none, or the menu's number 1 to 4) and skips that menu; --driver then picks
// the driver as the second menu would, by its listed name or number, and
// skips that menu too. --record writes what plays to a WAV file. --midi
// chooses where the MIDI input port is opened (by default, on the ALSA
// sequencer and on JACK, whichever are there). --patch starts from a sound
// kept in a file (patch/patch.h), and is where Ctrl+S saves it, or from a
// sound of the bank by its name (patch_choice.h); --list-patches lists
// those names; --keys lays the keys out for a keyboard
// (control/layout.h). --gate switches the
// gate on (notes open and close the sound) or off (the endless sound), over
// the config's and the patch's; --note-length is how long a note key on the
// terminal, which tells no release, sounds. --scale is the window's first
// size: 1, 2 or 3 times the picture, or a reduction from 0.75 to 1. With no option the program asks
// with both menus, as always.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

inline constexpr int MidiAlsa = 1;  // the same bits as midi::MidiInput's back ends
inline constexpr int MidiJack = 2;

struct Options {
  int output_key = 0;               // the output menu's key, '1' to '4'; 0 to ask
  std::string driver;               // as given; empty to ask
  std::string record;               // the WAV file; empty for none
  int midi = MidiAlsa | MidiJack;   // where to open the MIDI input: a mask, 0 for none
  std::string patch;                // the patch to start from and save to; empty for none
  std::string keys = "azerty";      // the keyboard layout's name
  bool labels = false;              // the labels over the scope at start (the config's labels = on)
  std::optional<bool> gate;         // --gate on the command line; none leaves it to the patch or the config
  std::optional<bool> config_gate;  // the config's gate, which a patch loaded at start overrides
  double note_length = 0.6;         // seconds a note key on the terminal sounds, 0.01 to 60
  double scale = 0;                 // the window's first scale: 1, 2, 3 or 0.75 to 1; 0 to fit the screen
  bool list = false;
  bool list_patches = false;  // --list-patches: the bank's sounds and the player's own
  bool help = false;
  bool version = false;
};

// Parses the arguments after the program's name. On a mistake, returns false
// with one line (no newline) naming it and the valid choices in `error`.
// The arguments before `given_from` are the config file's (config.h): a
// patch comes between them and the command line's for the gate.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error,
                  std::size_t given_from = 0);

// The driver that `wanted` names among `names` (the listed order): a number
// from 1 counts in the list, otherwise the exact name. -1, with the problem
// and the valid choices in `error`, when none matches.
int FindDriver(const std::string& wanted, const std::vector<std::string>& names, std::string& error);

// The text of --help.
const char* Usage();

// The option's name of an output menu key ("alsa" for '1'), or "" for none.
const char* OutputName(int output_key);

}  // namespace app
