/*
 * Runs the start-up menus against the SoundLibrary interface, so either the FSOUND layer or a test
 * fake can sit behind them. SelectOutput checks the version, takes the output type from the preset
 * key or the first menu, and sets it. It then starts a driver chosen by the preset index or the
 * second menu. Every key comes through ReadKeyOrQuit, which flushes the menu first and turns ESC,
 * the end of input or an unwritable menu into Quit. A failed start is printed through
 * PrintFailure, using ErrorText and the library's detail.
 */
#include "console/select_output.h"

#include <cstdlib>
#include <initializer_list>
#include <iterator>

#include "sound/fsound.h"
#include "synth/units.h"

namespace console {

namespace {

// Passed to Init as its channel count.
constexpr int SoftwareChannels = 32;  // the mixer's; the stream uses one
constexpr const char* Separator = "---------------------------------------------------------\n";
constexpr const char* Prompt = "Press a corresponding number or ESC to quit\n";

// Each call is forwarded to the FSOUND layer; Init's nonzero result is taken as success, and the
// error detail comes from sound::ErrorDetail.
class FsoundLibrary : public SoundLibrary {
 public:
  float GetVersion() override { return FSOUND_GetVersion(); }
  void SetOutput(int code) override { FSOUND_SetOutput(code); }
  int GetOutput() override { return FSOUND_GetOutput(); }
  int GetNumDrivers() override { return FSOUND_GetNumDrivers(); }
  const char* GetDriverName(int index) override { return FSOUND_GetDriverName(index); }
  void SetDriver(int index) override { FSOUND_SetDriver(index); }
  bool Init(int rate, int channels, unsigned int flags) override { return FSOUND_Init(rate, channels, flags) != 0; }
  int GetError() override { return FSOUND_GetError(); }
  const char* GetErrorDetail() override { return sound::ErrorDetail(); }
};

}  // namespace

// Indexed by the output code; an entry of "" prints the same heading as a code out of range.
const char* OutputName(int code) {
  static const char* const names[sound::OutputTypes] = {
      "NoSound",           "Windows Multimedia Waveout", "Direct Sound", "",
      "Open Sound System", "Enlightment Sound Daemon",   "Alsa",         "ASIO"};
  return (code >= 0 && code < sound::OutputTypes) ? names[code] : "";
}

int OutputForKey(int key) {
  switch (key) {
    case '1':
      return sound::OutputDirectSound;
    case '2':
      return sound::OutputWaveout;
    case '3':
      return sound::OutputAsio;
    case '4':
      return sound::OutputNoSound;
    default:
      return -1;
  }
}

namespace {

// Starts the sound system on a driver; on failure says why.
bool StartDriver(SoundLibrary& library, int index, std::FILE* out) {
  // The driver is set before Init, so Init starts on that driver.
  library.SetDriver(index);
  if (library.Init(synth::SampleRate, SoftwareChannels, 0)) return true;
  PrintFailure(out, library.GetError(), library.GetErrorDetail());
  return false;
}

// Returned by ReadKeyOrQuit in place of a key.
constexpr int Quit = -1;  // not a key: the player leaves

// ESC, the end of input, and a menu that could not be written (standard
// output closed, or its reader gone) all leave the menus: Quit.
int ReadKeyOrQuit(console::Keyboard& keys, std::FILE* out) {
  // The flush shows the prompt before ReadKey blocks, and it makes ferror see a failed write of
  // the menu.
  std::fflush(out);
  if (std::ferror(out)) return Quit;
  const int key = keys.ReadKey();
  return key == console::Escape ? Quit : key;
}

// Turns StartDriver's result into the dialogue's result.
MenuResult Started(bool started) { return started ? MenuResult::Started : MenuResult::Failed; }

}  // namespace

// Built once on first call and shared for the rest of the program.
SoundLibrary& TheSoundLibrary() {
  static FsoundLibrary library;
  return library;
}

const char* ErrorText(int code) {
  static const char* const texts[] = {
      "No errors",
      "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
      "This command failed because FSOUND_Init was not called",
      "Error initializing output device.",
      "The output device is already in use and cannot be reused.",
      "Playing the sound failed.",
      "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
      "Error setting cooperative level for hardware.",
      "Error creating hardware sound buffer.",
      "File not found",
      "Unknown file format",
      "Error loading file",
      "Not enough memory ",
      "The version number of this file format is not supported",
      "An invalid parameter was passed to this function",
      "Tried to use an EAX command on a non EAX enabled channel or output.",
      "Failed to allocate a new channel",
      "Recording not supported on this device",
      "Required Mediaplayer codec is not installed",
  };
  // The bounds check guards the table of 19 texts: code 3 gives "Error initializing output
  // device.", while 19 or -1 gives "Unknown error".
  return (code >= 0 && code < static_cast<int>(std::size(texts))) ? texts[code] : "Unknown error";
}

void PrintFailure(std::FILE* out, int code, const char* detail) {
  std::fprintf(out, "Error!\n");
  std::fprintf(out, "%s\n", ErrorText(code));
  // A null or empty detail prints no Reason line.
  if (detail && *detail) std::fprintf(out, "Reason: %s\n", detail);
  std::fflush(out);
}

MenuResult SelectOutput(console::Keyboard& keys, SoundLibrary& library, std::FILE* out, const Preset& preset) {
  // A library older than sound::LibraryVersion ends the dialogue before anything is set.
  if (library.GetVersion() < sound::LibraryVersion) {
    std::fprintf(out, "Error : You are using the wrong DLL version!  You should be using FMOD %.02f\n",
                 static_cast<double>(sound::LibraryVersion));
    return MenuResult::Failed;
  }

  // A preset key of 0 maps to -1, so the menu is shown; '3' gives ASIO and skips the menu.
  int output = OutputForKey(preset.output_key);
  if (output < 0) {
    for (const char* line : {Separator, "Output Type\n", Separator, "1 - Direct Sound\n",
                             "2 - Windows Multimedia Waveout\n", "3 - ASIO\n", "4 - NoSound\n", Separator, Prompt})
      std::fputs(line, out);
    std::fflush(out);
    // Keys that are not menu choices are ignored and the loop waits for the next one.
    while (output < 0) {
      const int key = ReadKeyOrQuit(keys, out);
      if (key == Quit) return MenuResult::Quit;
      output = OutputForKey(key);
    }
  }
  // The output is set before the driver count and names are read, so the list and its heading
  // follow this output.
  library.SetOutput(output);
  // A preset driver index, counted from 0, skips the driver menu entirely.
  if (preset.driver >= 0) return Started(StartDriver(library, preset.driver, out));

  std::fputs(Separator, out);
  std::fputs(OutputName(library.GetOutput()), out);
  std::fputs(" Driver list\n", out);
  std::fputs(Separator, out);
  // Drivers are shown numbered from 1, and a null name prints as empty.
  for (int i = 0; i < library.GetNumDrivers(); ++i) {
    const char* name = library.GetDriverName(i);
    std::fprintf(out, "%d - %s\n", i + 1, name ? name : "");
  }
  std::fputs(Separator, out);
  std::fputs(Prompt, out);
  std::fflush(out);

  for (;;) {
    const int key = ReadKeyOrQuit(keys, out);
    if (key == Quit) return MenuResult::Quit;
    // '1' gives index 0; with 3 drivers, '4' gives 3 and is ignored, and keys below '1' give
    // negative indexes.
    const int index = key - '1';
    // A driver is tried only once: a failed start returns Failed rather than showing the menu
    // again.
    if (index >= 0 && index < library.GetNumDrivers()) return Started(StartDriver(library, index, out));
  }
}

}  // namespace console
