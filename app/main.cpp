// synthscope: the synthesiser played from the console keyboard, with its
// oscilloscope window. ESC, end of input or closing the window leaves it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/control.h"
#include "app/scope_window.h"
#include "audio/fsound.h"
#include "audio/render_block.h"
#include "audio/select_output.h"
#include "console/keyboard.h"
#include "scope/picture_exchange.h"
#include "synth/start_state.h"
#include "synth/stream_format.h"
#include "synth/voice.h"

namespace {

app::ScopeWindow& TheWindow() {
  static auto* window = new app::ScopeWindow;  // never freed: its thread may be left parked
  return *window;
}

[[noreturn]] void StreamFailed() {
  std::printf("Error!\n");
  std::printf("%s\n", audio::ErrorText(FSOUND_GetError()));
  std::fflush(stdout);
  TheWindow().Close();
  std::exit(1);
}

}  // namespace

int main() {
  synth::SynthState& s = synth::TheSynth();
  synth::SetStartState(s);
  console::InstallSignalHandlers();

  // Its result is not acted on: if the sound system did not start, the
  // stream below cannot be created and says so.
  audio::SelectOutput();

  // The window belongs to a thread of its own; start-up waits until it is open.
  app::ScopeWindow& window = TheWindow();
  std::string why;
  const bool has_window = window.Open(scope::ThePictures(), why);
  console::InstallSignalHandlers();  // SDL takes SIGINT and SIGTERM for itself

  std::fflush(stdout);
  if (std::system("clear") == -1) {
    // no shell: the screen just is not cleared
  }
  std::printf("[aqzs edrftg yhujik olpm our] modifier les trucs \n");
  std::printf("[+-] change type OSC1 [7894] le type des LFO1234\n");
  std::printf("[wxcvbn,;] pour les notes (foireuxmaismarche)\n");
  if (!has_window) std::printf("No window (%s): running with sound and console only\n", why.c_str());
  std::fflush(stdout);

  FSOUND_STREAM* stream =
      FSOUND_Stream_Create(audio::RenderBlock, synth::StreamBytes, synth::StreamMode, synth::SampleRate, &s.OSC1);
  if (!stream) StreamFailed();
  if (FSOUND_Stream_Play(0, stream) == -1) StreamFailed();

  // Waits for each key, or for the window: the audio thread needs the core
  // more than a poll loop.
  console::Terminal& keys = console::TheTerminal();
  if (has_window) keys.WakeOn(window.WakeFd());
  for (;;) {
    const int key = keys.ReadKey();
    if (key == console::Escape) break;
    if (key == console::Wake) {
      const int events = window.TakeEvents();
      if (events & app::ScopeWindow::DisplayLost) {
        std::printf("The window is gone (the display went away): playing on with sound and console only\n");
        std::fflush(stdout);
      }
      if (events & app::ScopeWindow::CloseRequested) break;
      continue;
    }
    app::ApplyKey(s, key);
    app::PrintReadout(s);
    std::fflush(stdout);
  }

  FSOUND_Stream_Close(stream);
  FSOUND_Close();
  window.Close();
  console::RestoreTerminal();
  return 0;
}
