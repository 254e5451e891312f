// The live program as one object: it owns the instrument, the recorder and
// its tap, the stream and its watch, the window, the MIDI input and its
// links, the session client, the keyboard layout, the keys' waveform
// counters, the dirty flag for the session manager, and the event loop whose
// sources are the terminal's keys, the window, MIDI, the session manager,
// the stream's watch and the ending signals. It alone decides when the
// process ends, and how.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/instrument_source.h"
#include "app/options.h"
#include "app/patch_choice.h"
#include "app/record_tap.h"
#include "console/keyboard.h"
#include "control/layout.h"
#include "control/notes.h"
#include "control/timed_notes.h"
#include "engine/instrument.h"
#include "events/event_loop.h"
#include "events/signal_source.h"
#include "midi/midi_input.h"
#include "midi/midi_link.h"
#include "nsm/nsm_client.h"
#include "recording/recorder.h"
#include "sound/fsound.h"
#include "sound/stream_watch.h"
#include "synth/units.h"
#include "synth/voice.h"
#include "window/scope_window.h"

namespace app {

class Synthscope {
 public:
  // `executable` is argv[0], announced to a session manager.
  Synthscope(const Options& options, std::string executable);
  Synthscope(const Synthscope&) = delete;
  Synthscope& operator=(const Synthscope&) = delete;

  // Plays until ESC, the end of input, the window closed or the output
  // lost; returns the exit status: 0, 1 for a stream that failed or a
  // recording that did, 2 for what the options asked that cannot be done.
  // Ending by a signal, or where exit handlers could hang (a window thread
  // or a sound library call left behind), it ends the process itself.
  int Run();

 private:
  int Play();
  base::Status JoinSession(const char* url);
  base::Status LoadPatch();
  int UsageError(const std::string& message);
  void WatchSources(bool has_window, int midi_backends);
  void OnTerminalByte();
  void TakeTerminalKeys();
  void OnWindow();
  void OnMidi(int backend);
  void OnSession();
  void AfterEvent();
  bool Press(int key, control::KeyLayout& from, bool held);
  void PlayNote(int key, bool held);
  void StepSound(int by);
  void LiftWindowKey(int key);
  void LiftDueNotes();
  void PrintReadout();
  void TellDirty();
  void Shutdown();
  int StartFailed();
  int StreamFailed(int error, const char* detail = "");
  int Close(int status);
  int Ending(int status);

  Options options_;
  PatchChoice patch_;       // what the sound starts from and where Ctrl+S keeps it
  std::string sound_file_;  // the sound last loaded, where Page Down and Page Up step on from; "" for none
  std::string executable_;

  // Never freed: the stream's callback may still run when the process ends
  // (a sound library call left behind), and it plays the instrument through
  // the source and records through the tap.
  engine::Instrument& instrument_ = *new engine::Instrument;
  InstrumentSource& source_ = *new InstrumentSource(instrument_);
  // Finished on every way out, so the file is complete. The file itself is
  // created only when the stream starts: leaving in a menu leaves a take
  // already at that name as it was.
  recording::Recorder recorder_;
  RecordTap record_tap_{recorder_};
  FSOUND_STREAM* stream_ = nullptr;
  int rate_ = synth::SampleRate;  // the rate the output plays, frames a second, once the menus started it
  // Never freed: Shutdown stops and closes these; the window's thread may be
  // left parked on a display that went away, and liblo's thread may still
  // run when the process ends.
  sound::StreamWatch& watch_ = *new sound::StreamWatch;
  window::ScopeWindow& window_ = *new window::ScopeWindow;
  midi::MidiInput& midi_ = *new midi::MidiInput;
  midi::MidiLinks& midi_links_ = *new midi::MidiLinks;
  nsm::NsmClient* session_ = nullptr;

  synth::WaveCounters counters_{};   // the keys' own, the control thread's
  control::Notes notes_;             // the notes held, the control thread's
  control::TimedNotes timed_notes_;  // the terminal's note keys, lifted after the note length
  events::EventLoop::TimerId lift_timer_ = 0;
  std::vector<std::pair<int, std::int32_t>> window_notes_;  // each window key held down and the note it struck
  control::KeyLayout layout_{control::Layout::Azerty};
  control::KeyLayout window_layout_{control::Layout::Azerty};  // its own reading of the layout, for the window's keys
  bool has_window_ = false;
  bool dirty_ = false;  // the settings moved since they were last saved or loaded, for NSM
  bool window_left_behind_ = false;

  console::Terminal terminal_;
  events::EventLoop loop_;
  events::EventLoop::TimerId escape_timer_ = 0;
  // Listens from the end of the menus: until then an ending signal ends the
  // process at once, as nothing needs finishing.
  std::optional<events::SignalSource> signals_;
  int signal_ = 0;         // the ending signal the loop took
  int stream_error_ = -1;  // the stream's output went away while playing
};

}  // namespace app
