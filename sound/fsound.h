// The sound library the synthesiser plays through: the FSOUND calls it relies
// on, provided by this project over PortAudio.
//
// Output types (FSOUND_SetOutput codes):
//   0 NoSound - this layer's own silent output: one driver, "No sound", that
//               calls the block callback at the real pace of the stream's rate
//               (44,100 frames per second) and discards the samples;
//   1, 4      - PortAudio's OSS devices;
//   2, 6      - PortAudio's ALSA devices ("default", PulseAudio, JACK plug-in);
//   7         - PortAudio's JACK devices, the low-latency path, listed while a
//               JACK server runs;
//   3, 5      - no drivers.
// The drivers of a type are its devices that can play stereo, by the names
// PortAudio reports (driver_list.h).
//
// Blocks follow the output: JACK's period on JACK, BlockFrames elsewhere;
// the callback is never handed more than the stream's length at once.
// Errors are the codes below, which ErrorText names (select_output.h);
// FSOUND_GetError returns the last one.
#pragma once

namespace sound {
struct Stream;
}
using FSOUND_STREAM = sound::Stream;

// Non-zero to keep the stream going. `length` is in bytes.
using FSOUND_STREAMCALLBACK = signed char (*)(FSOUND_STREAM* stream, void* buffer, int length, void* userData);

namespace sound {

// The stream's mode word, every bit named: the program's stream is
// 16-bit signed stereo, fed by its callback for as long as it plays.
enum StreamModeBit : unsigned int {
  Mode8Bits = 0x08,
  Mode16Bits = 0x10,
  ModeMono = 0x20,
  ModeStereo = 0x40,
  ModeUnsigned = 0x80,
  ModeSigned = 0x100,
  ModeEndless = 0x01000000,  // fed by its callback for as long as it plays
};
inline constexpr unsigned int StreamMode = ModeEndless | ModeSigned | ModeStereo | Mode16Bits;  // 0x01000150

// What FSOUND_GetVersion reports; the start-up dialogue accepts it or later.
inline constexpr float LibraryVersion = 3.74f;

// Output-type codes, by the names the menus print.
enum OutputType : int {
  OutputNoSound = 0,
  OutputWaveout = 1,      // "Windows Multimedia Waveout": OSS here
  OutputDirectSound = 2,  // ALSA here
  OutputOss = 4,
  OutputEsd = 5,  // none
  OutputAlsa = 6,
  OutputAsio = 7,   // JACK here
  OutputTypes = 8,  // codes run from 0 to 7
};

// Error codes.
enum SoundError : int {
  ErrNone = 0,
  ErrBusy = 1,           // a selection call after FSOUND_Init
  ErrUninitialized = 2,  // a call that needs FSOUND_Init first
  ErrInit = 3,           // the device cannot be opened
  ErrAllocated = 4,      // the device is in use
  ErrPlay = 5,           // starting the stream failed
  ErrOutputFormat = 6,   // no 16-bit stereo at the rate
  ErrInvalidParam = 14,  // a bad argument
  ErrChannelAlloc = 16,  // the stream is playing already
};

}  // namespace sound

float FSOUND_GetVersion();
signed char FSOUND_SetOutput(int outputType);
int FSOUND_GetOutput();
int FSOUND_GetNumDrivers();
const char* FSOUND_GetDriverName(int index);
signed char FSOUND_SetDriver(int index);
// Starts the sound system at `mixRate` where the chosen driver plays it;
// otherwise at the driver's own rate (rate_choice.h), which
// FSOUND_GetOutputRate then reports.
signed char FSOUND_Init(int mixRate, int maxSoftwareChannels, unsigned int flags);
// The rate the output plays at, in frames a second, once FSOUND_Init
// succeeded; 0 before. A stream is created at this rate.
int FSOUND_GetOutputRate();
int FSOUND_GetError();
FSOUND_STREAM* FSOUND_Stream_Create(FSOUND_STREAMCALLBACK callback, int lengthInBytes, unsigned int mode,
                                    int sampleRate, void* userData);
int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream);
signed char FSOUND_Stream_Close(FSOUND_STREAM* stream);
void FSOUND_Close();

namespace sound {

// Why the last error came, in a line naming the driver, the format, the rate
// and the output's own words, where the output said; "" otherwise.
const char* ErrorDetail();

// Blocks the output reported as underflows (xruns) since the stream started.
unsigned long StreamUnderflows(const FSOUND_STREAM* stream);
// Frames handed to the callback since the stream started.
unsigned long long StreamFrames(const FSOUND_STREAM* stream);
// True once the stream's output stopped by itself (its server or device
// went away). Any thread may ask while the stream plays.
bool StreamOutputFailed(const FSOUND_STREAM* stream);

}  // namespace sound
