/*
 * Parses and checks synthscope's arguments into an Options value and resolves a driver name or
 * number against a listed set. ParseOptions resets the options, takes each flag alone, and takes
 * each valued option together with the next argument, which a helper here checks. The gate is
 * stored in one of two fields, depending on whether its value comes from the config's leading
 * arguments or from the command line. Whether --driver has an --output is checked only after every
 * argument is read. FindDriver resolves the kept driver text later, once the chosen output's
 * drivers are known.
 */
#include "app/options.h"

#include <cmath>
#include <cstdlib>

namespace app {

namespace {

struct OutputChoice {
  const char* name;
  // The menu key as a character, '1' to '4', not the number.
  int key;  // the output menu's key
};

// The output menu's keys by the names the options take.
constexpr OutputChoice Outputs[] = {{"alsa", '1'}, {"oss", '2'}, {"jack", '3'}, {"none", '4'}};
// These lists appear both in the "needs a value" hint and in the error for a wrong value.
constexpr const char* OutputChoices = "alsa, oss, jack, none, or 1 to 4";
constexpr const char* MidiChoices = "alsa, jack or none";
constexpr const char* KeysChoices = "azerty, qwerty or qwertz";

// A name or its single-character key gives the same key: "jack" and "3" both give '3'. Zero means
// no match, which ParseOptions reports as an error.
int OutputKey(const std::string& value) {
  for (const OutputChoice& o : Outputs)
    if (value == o.name || (value.size() == 1 && value[0] == o.key)) return o.key;
  return 0;
}

// Seconds written in decimal, within the note length's range; false for
// anything else.
bool NoteLength(const std::string& text, double& seconds) {
  // Allowing only digits and dots keeps signs, exponents, hex and words such as "inf" away from
  // strtod. A lone "." parses nothing and leaves end on the '.', so it fails the check below.
  // "1.2.3" stops at ".3" and fails the same way.
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // ".5" passes as 0.5, while "0.001" and "61" are out of range.
  if (*end != '\0' || !std::isfinite(value) || value < 0.01 || value > 60.0) return false;
  seconds = value;
  return true;
}

// The window's scale: 1, 2 or 3 (a whole multiple, shown pixel for pixel),
// or a reduction from 0.75 to 1 written in decimal; false for anything else.
bool Scale(const std::string& text, double& scale) {
  if (text.empty() || text.size() > 8 || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(value)) return false;
  // The range 0.75 to 1 includes both ends, and only 2 and 3 are allowed above it. "2.0" passes,
  // but "1.5" and "0.5" fail.
  if (!(value >= 0.75 && value <= 1.0) && value != 2.0 && value != 3.0) return false;
  scale = value;
  return true;
}

// A whole number from 1 to 999999 written in decimal, or 0.
int SmallNumber(const std::string& text) {
  // At most six digits keeps n at or below 999999, so the int cannot overflow. "007" gives 7. "0"
  // gives 0, which FindDriver reads as no number.
  if (text.empty() || text.size() > 6) return 0;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

const char* Usage() {
  return "usage: synthscope [--output TYPE] [--driver NAME|NUMBER] [--record FILE.wav] [--midi alsa|jack|none]\n"
         "                  [--patch FILE] [--keys azerty|qwerty|qwertz] [--labels on|off] [--gate on|off]\n"
         "                  [--note-length SECONDS] [--scale FACTOR] [--list] [--list-patches]\n"
         "                  [--help] [--version]\n"
         "\n"
         "  --output TYPE        the sound output, instead of the first menu: alsa, oss,\n"
         "                       jack or none (or the menu's number, 1 to 4)\n"
         "  --driver NAME|NUMBER with --output: the device, by its listed name or number,\n"
         "                       instead of the second menu\n"
         "  --record FILE.wav    also write everything that plays to FILE.wav\n"
         "                       (16-bit PCM stereo, at the rate that plays)\n"
         "  --midi alsa|jack|none  where to open the MIDI input port \"synthscope\"\n"
         "                       (by default on both, whichever are there)\n"
         "  --patch FILE         start from the sound kept in FILE (the start sound if it is\n"
         "                       not there yet); Ctrl+S saves to it\n"
         "  --patch NAME         start from the factory sound NAME (no '/', no .patch);\n"
         "                       Ctrl+S keeps the changed sound as a new file\n"
         "  --keys LAYOUT        the keys laid out for an azerty (as by default), qwerty\n"
         "                       or qwertz keyboard\n"
         "  --labels on|off      the labels over the scope at start (Tab shows or hides them)\n"
         "  --gate on|off        on: notes open and close the sound; off (as by default): it\n"
         "                       plays on and on (Ctrl+G switches it)\n"
         "  --note-length SECONDS  how long a note key on the terminal sounds (0.6 by\n"
         "                       default; from 0.01 to 60)\n"
         "  --scale FACTOR       the window's first size: 1, 2 or 3 times the 640 x 800\n"
         "                       picture, or a reduction from 0.75 to 1 (by default the\n"
         "                       largest that fits the screen); the window can be resized\n"
         "  --list               list each output type with its drivers, then end\n"
         "  --list-patches       list the factory sounds and your own, then end\n"
         "  --help               this text\n"
         "  --version            the program's name and version, then end\n"
         "\n"
         "Without options, the two menus ask for the output and the device. Defaults for\n"
         "--output, --driver, --keys, --midi, --patch, --labels, --gate, --note-length and\n"
         "--scale may stand in the config file, ~/.config/synthscope/config, as lines such\n"
         "as: keys = qwerty\n";
}

// The inverse of OutputKey: '1' gives "alsa", while 0 or any other key gives "".
const char* OutputName(int output_key) {
  for (const OutputChoice& o : Outputs)
    if (o.key == output_key) return o.name;
  return "";
}

bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error, std::size_t given_from) {
  // Earlier calls leave nothing behind, so every default comes from Options{}.
  options = Options{};
  bool have_driver = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Flags take no value, and giving one twice changes nothing.
    if (arg == "--list") {
      options.list = true;
      continue;
    }
    if (arg == "--list-patches") {
      options.list_patches = true;
      continue;
    }
    if (arg == "--help") {
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    // Anything else that is not a known valued option fails here, including a bare word or a lone
    // value.
    if (arg != "--output" && arg != "--driver" && arg != "--record" && arg != "--midi" && arg != "--patch" &&
        arg != "--keys" && arg != "--labels" && arg != "--gate" && arg != "--note-length" && arg != "--scale") {
      error = "unknown option '" + arg +
              "' (the options are --output, --driver, --record, --midi, --patch, --keys, --labels, --gate, "
              "--note-length, --scale, --list, --list-patches, --help and --version)";
      return false;
    }
    // An empty value counts as missing. The next argument is otherwise taken as is, even if it
    // starts with "--".
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      // The last branch is the hint for --record, the only valued option left.
      error = arg + " needs a value" +
              (arg == "--output"                      ? std::string(": ") + OutputChoices
               : arg == "--driver"                    ? std::string(": a driver's name or number, as --list shows them")
               : arg == "--midi"                      ? std::string(": ") + MidiChoices
               : arg == "--keys"                      ? std::string(": ") + KeysChoices
               : arg == "--patch"                     ? std::string(": the patch file")
               : arg == "--labels" || arg == "--gate" ? std::string(": on or off")
               : arg == "--note-length"               ? std::string(": seconds, from 0.01 to 60")
               : arg == "--scale"                     ? std::string(": 1, 2, 3 or 0.75 to 1")
                                                      : std::string(": the WAV file to write"));
      return false;
    }
    // The pre-increment steps i past the value, so the loop goes on with the option after it.
    const std::string& value = args[++i];
    if (arg == "--output") {
      options.output_key = OutputKey(value);
      if (!options.output_key) {
        error = "no output type '" + value + "' (the types are " + OutputChoices + ")";
        return false;
      }
    } else if (arg == "--midi") {
      // -1 marks an unknown value, while "none" gives an empty mask.
      options.midi = value == "alsa" ? MidiAlsa : value == "jack" ? MidiJack : value == "none" ? 0 : -1;
      if (options.midi < 0) {
        error = "no MIDI input '" + value + "' (the choices are " + MidiChoices + ")";
        return false;
      }
    } else if (arg == "--driver") {
      // The driver is kept as text and resolved by FindDriver once the output's driver names are
      // known.
      options.driver = value;
      have_driver = true;
    } else if (arg == "--keys") {
      if (value != "azerty" && value != "qwerty" && value != "qwertz") {
        error = "no keyboard layout '" + value + "' (the layouts are " + KeysChoices + ")";
        return false;
      }
      options.keys = value;
    } else if (arg == "--patch") {
      options.patch = value;
    } else if (arg == "--labels") {
      if (value != "on" && value != "off") {
        error = "--labels is on or off, not '" + value + "'";
        return false;
      }
      options.labels = value == "on";
    } else if (arg == "--gate") {
      if (value != "on" && value != "off") {
        error = "--gate is on or off, not '" + value + "'";
        return false;
      }
      (i < given_from ? options.config_gate : options.gate) = value == "on";
    } else if (arg == "--note-length") {
      // NoteLength writes note_length only on success, so a rejected value leaves the default.
      if (!NoteLength(value, options.note_length)) {
        error = "--note-length is a number of seconds from 0.01 to 60, not '" + value + "'";
        return false;
      }
    } else if (arg == "--scale") {
      if (!Scale(value, options.scale)) {
        error = "--scale is 1, 2 or 3, or a reduction from 0.75 to 1, not '" + value + "'";
        return false;
      }
    } else {
      // The name check above leaves only --record for this branch.
      options.record = value;
    }
  }
  // This is checked after the loop, so --output may come before or after --driver. An --output
  // from the config's arguments also counts.
  if (have_driver && !options.output_key) {
    error = std::string("--driver needs --output (") + OutputChoices + ")";
    return false;
  }
  return true;
}

// A number is tried before a name, so a driver literally named "2" is reached only by its own
// position. With names {"default", "hw:0"}, "2" and "hw:0" both give 1. "3" is out of range,
// matches no name, and fails.
int FindDriver(const std::string& wanted, const std::vector<std::string>& names, std::string& error) {
  if (const int n = SmallNumber(wanted); n >= 1 && n <= static_cast<int>(names.size())) return n - 1;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == wanted) return static_cast<int>(i);
  error = "no driver '" + wanted + "'";
  // A type with no drivers gets its own message, because there is no list to show.
  if (names.empty()) {
    error += " (this output type has no drivers here)";
  } else {
    // Each driver is listed with its number from 1: "(the drivers are 1 'default', 2 'hw:0')".
    error += " (the drivers are";
    for (std::size_t i = 0; i < names.size(); ++i)
      error += (i ? ", " : " ") + std::to_string(i + 1) + " '" + names[i] + "'";
    error += ")";
  }
  return -1;
}

}  // namespace app
