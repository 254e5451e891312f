// The start-up dialogue: checks the sound library's version, lets the user
// pick the output type and then the driver with single key presses, and
// starts the sound system at 44,100 Hz (or the rate the output plays at, as
// the library chooses). ESC in either menu leaves them, and the program ends
// with status 0. A start that fails is said in the library's error text and,
// where the library knows it, a line with the reason.
#pragma once

#include <cstdio>

#include "console/keyboard.h"

namespace console {

// The library calls the dialogue makes; tests hand it a fake.
class SoundLibrary {
 public:
  virtual ~SoundLibrary() = default;
  virtual float GetVersion() = 0;
  virtual void SetOutput(int code) = 0;
  virtual int GetOutput() = 0;
  virtual int GetNumDrivers() = 0;
  virtual const char* GetDriverName(int index) = 0;
  virtual void SetDriver(int index) = 0;
  virtual bool Init(int rate, int channels, unsigned int flags) = 0;
  virtual int GetError() = 0;
  // Why the last error came (the driver, the format, the rate, the output's
  // own words); "" when the library does not know.
  virtual const char* GetErrorDetail() = 0;
};

// The project's own FSOUND layer (fsound.h).
SoundLibrary& TheSoundLibrary();

// The sound library's error codes as text; "Unknown error" for any other code.
const char* ErrorText(int code);

// Says a failure: "Error!", the code's text, and the reason's line when
// there is one.
void PrintFailure(std::FILE* out, int code, const char* detail);

// Choices made before the dialogue (the command line): an output key ('1'
// to '4', as in the first menu) skips the first menu; a driver index (from
// 0) as well skips the second one too, and the sound system starts as if
// those keys had been pressed.
struct Preset {
  int output_key = 0;  // 0: ask
  int driver = -1;     // -1: ask
};

enum class MenuResult {
  Started,  // the sound system was started
  Failed,   // the version check or the start failed (and said so)
  Quit,     // ESC, the end of input, or a menu that could not be written
};

MenuResult SelectOutput(console::Keyboard& keys = console::TheTerminal(), SoundLibrary& library = TheSoundLibrary(),
                        std::FILE* out = stdout, const Preset& preset = {});

// The output-type code for a key of the first menu ('1' Direct Sound,
// '2' Waveout, '3' ASIO, '4' NoSound), or -1 for any other key.
int OutputForKey(int key);

// The name the driver menu's heading gives an output-type code; "" for a
// code without one.
const char* OutputName(int code);

}  // namespace console
