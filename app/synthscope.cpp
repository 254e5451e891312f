#include "app/synthscope.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/config.h"
#include "app/output_list.h"
#include "app/patch_choice.h"
#include "app/sound_keeping.h"
#include "base/printable.h"
#include "console/select_output.h"
#include "control/commands.h"
#include "control/control.h"
#include "control/midi_control.h"
#include "events/clock.h"
#include "files/paths.h"
#include "patch/patch.h"
#include "patch/sound_steps.h"
#include "recording/wav_file.h"
#include "sound/bounded_call.h"
#include "sound/frame_source.h"
#include "sound/stream_format.h"

namespace app {

namespace {

// The read-outs could not be written: standard output was closed, or its
// reader went away (SIGPIPE is ignored for this). Ends as the end of input does.
bool OutputLost() { return std::ferror(stdout) != 0; }

// The preset the options make; a failure when --driver names no driver of
// the chosen output.
base::Result<console::Preset> PresetFor(const Options& options) {
  console::Preset preset;
  preset.output_key = options.output_key;
  if (options.driver.empty()) return preset;
  FSOUND_SetOutput(console::OutputForKey(options.output_key));
  std::vector<std::string> names;
  for (int i = 0; i < FSOUND_GetNumDrivers(); ++i) names.push_back(FSOUND_GetDriverName(i));
  std::string error;
  preset.driver = FindDriver(options.driver, names, error);
  if (preset.driver < 0) {
    FSOUND_Close();
    return base::Status::Failure(error + " for --output " + OutputName(options.output_key));
  }
  return preset;
}

// A sound's name: its file's, without the folder and the .patch ending.
std::string SoundName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (name.size() > 6 && name.compare(name.size() - 6, 6, ".patch") == 0) name.resize(name.size() - 6);
  return name;
}

}  // namespace

Synthscope::Synthscope(const Options& options, std::string executable)
    : options_(options),
      executable_(std::move(executable)),
      timed_notes_(static_cast<long long>(options.note_length * 1e9)) {}

int Synthscope::UsageError(const std::string& message) {
  std::fprintf(stderr, "synthscope: %s\n", message.c_str());
  return 2;
}

// Joins the session manager at `url`: announces the program, then waits
// (10 s at most) to be told where its state lives, which becomes the patch
// it starts from (when there is one) and saves to. The sound goes to the
// output the options or the config name, or to JACK, with no menus.
base::Status Synthscope::JoinSession(const char* url) {
  synth::Settings& s = instrument_.Settings();
  session_ = new nsm::NsmClient;
  if (const base::Status joined = session_->Announce(url, executable_); !joined)
    return base::Status::Failure("cannot join the session: " + joined.message());
  if (!options_.output_key) options_.output_key = '3';  // JACK, as session managers expect
  if (options_.driver.empty()) options_.driver = "1";
  // A save before the open is answered with an error, and the wait goes on.
  pollfd wake{session_->WakeFd(), POLLIN, 0};
  nsm::NsmClient::Request request;
  bool opened = false;
  for (int waited = 0; waited < 100 && !opened; ++waited) {
    poll(&wake, 1, 100);
    while (!opened && session_->Take(request)) {
      opened = request.kind == nsm::NsmClient::Request::Open;
      if (!opened) session_->Reply(request, false, "nothing is open yet");
    }
  }
  if (!opened) return base::Status::Failure("the session manager at " + std::string(url) + " never said where to open");
  if (const base::Status usable = nsm::CheckOpenPath(request.path); !usable) {
    const std::string path = base::Printable(request.path);  // from the network: shown, never obeyed
    session_->Reply(request, false, "cannot open " + path + ": " + usable.message());
    return base::Status::Failure("the session manager's path " + path + " cannot be used: " + usable.message());
  }
  const std::string path = request.path + ".patch";
  patch_ = PatchChoice{path, path, false};
  sound_file_ = path;
  if (access(path.c_str(), F_OK) != 0) {  // a new session: the start sound, kept at once
    if (const base::Status saved = patch::Save(path, s, counters_); !saved) {
      const std::string why = "cannot save " + base::Printable(path) + ": " + saved.message();
      session_->Reply(request, false, why);
      return base::Status::Failure(why);
    }
  }
  if (const base::Status loaded = patch::Load(path, s, counters_); !loaded) {
    session_->Reply(request, false, loaded.message());
    return loaded;
  }
  session_->Reply(request, true, "Opened");
  return base::Status::Ok();
}

int Synthscope::Run() {
  if (!options_.record.empty()) {
    if (const base::Status can = recording::WavFile::CanCreate(options_.record); !can)
      return UsageError("cannot record to " + base::Printable(options_.record) + ": " + can.message());
    signal(SIGXFSZ, SIG_IGN);  // a file grown past its size limit is a write failure, said as one
  }
  synth::Settings& s = instrument_.Settings();
  // The gate: the config's, then the patch's, then the command line's.
  if (options_.config_gate) s.Gate = *options_.config_gate ? 1 : 0;
  if (const char* url = std::getenv("NSM_URL"); url && *url) {
    if (const base::Status joined = JoinSession(url); !joined) return UsageError(joined.message());
  } else if (!options_.patch.empty()) {
    const base::Result<PatchChoice> choice = ChoosePatch(options_.patch);
    if (!choice) return UsageError(choice.message());
    patch_ = choice.value();
    sound_file_ = patch_.load;
    if (!patch_.load.empty()) {
      if (const base::Status loaded = patch::Load(patch_.load, s, counters_); !loaded)
        return UsageError(loaded.message());
    }
  }
  if (options_.gate) s.Gate = *options_.gate ? 1 : 0;
  // The recording starts by emptying its file: it must not be the sound kept.
  const auto is_patch = [&](const std::string& path) {
    return !path.empty() && files::SameFile(options_.record, path);
  };
  if (!options_.record.empty() && (is_patch(patch_.load) || is_patch(patch_.save)))
    return UsageError("cannot record to " + base::Printable(options_.record) +
                      ": it is the patch file, which the recording would overwrite");
  instrument_.Readout().Reset(s);  // as a voice that has not played yet
  control::Layout layout_name = control::Layout::Azerty;
  control::LayoutNamed(options_.keys, layout_name);
  layout_ = control::KeyLayout(layout_name);
  window_layout_ = layout_;
  const base::Result<console::Preset> preset = PresetFor(options_);
  if (!preset) return UsageError(preset.message());

  console::InstallSignalHandlers();

  const console::MenuResult menus =
      console::SelectOutput(terminal_, console::TheSoundLibrary(), stdout, preset.value());
  if (menus == console::MenuResult::Quit) return Ending(0);
  if (menus == console::MenuResult::Failed) return StartFailed();
  return Play();
}

// The menus said why the sound system did not start: that stays on the
// screen, and nothing was started that needs finishing.
int Synthscope::StartFailed() {
  FSOUND_Close();
  console::RestoreTerminal();
  return Ending(1);
}

// From the end of the menus: an ending signal is the loop's from here on,
// so that the recording is finished whatever ends the program.
int Synthscope::Play() {
  signals_.emplace();
  synth::Settings& s = instrument_.Settings();

  // Nothing is printed about MIDI: a port that cannot be opened is simply not there.
  const int midi = midi_links_.Open(midi_, options_.midi);

  // The window belongs to a thread of its own; start-up waits until it is open.
  std::string why;
  window_.SetScale(options_.scale);
  has_window_ = window_.Open(instrument_.Pictures(), s, layout_, why);
  if (has_window_) {
    window_.ShowLabels(options_.labels);
    // The sound's name in the title and the labels: the file's it starts from, or the new file's.
    const std::string& named = !patch_.load.empty() ? patch_.load : patch_.save;
    if (!session_ && !named.empty()) window_.SetSoundName(SoundName(named));
  }
  console::InstallSignalHandlers();  // SDL takes SIGINT and SIGTERM for itself

  std::fflush(stdout);
  if (std::system("clear") == -1) {
    // no shell: the screen just is not cleared
  }
  for (const std::string& line : layout_.HelpLines()) std::printf("%s", line.c_str());
  if (!has_window_) std::printf("No window (%s): running with sound and console only\n", why.c_str());
  std::fflush(stdout);

  // The scope pass's thread draws for the window and works out the
  // read-out's effective fields.
  instrument_.StartScope();
  // The voice plays at the output's rate where it does not play 44,100.
  rate_ = FSOUND_GetOutputRate();
  instrument_.SetRate(rate_);
  if (!options_.record.empty()) {
    recorder_.Start(options_.record, rate_);  // a failure is said, and the sound plays on
    instrument_.SetTap(&record_tap_);         // what is played goes to the file too
  }
  stream_ = FSOUND_Stream_Create(sound::PlayFrameSource, sound::StreamBytes, sound::StreamMode, rate_, &source_);
  if (!stream_) return StreamFailed(FSOUND_GetError(), sound::ErrorDetail());
  if (FSOUND_Stream_Play(0, stream_) == -1) return StreamFailed(FSOUND_GetError(), sound::ErrorDetail());
  watch_.Start(stream_);
  if (!patch_.load.empty()) PrintReadout();  // the sound it starts from

  WatchSources(has_window_, midi);
  AfterEvent();
  loop_.Run();

  if (stream_error_ >= 0) return StreamFailed(stream_error_);
  Shutdown();
  return Close(0);
}

// What wakes the program comes before the keys, so that the stream's loss,
// the window closed or a signal is acted on before a key that waits too.
// The loop waits in poll between events: the audio thread needs the core
// more than a busy loop.
void Synthscope::WatchSources(bool has_window, int midi_backends) {
  loop_.Watch(signals_->Fd(), [this] {
    signal_ = signals_->Taken();
    if (signal_) loop_.Stop();
  });
  loop_.Watch(watch_.WakeFd(), [this] {
    if (!watch_.Gone()) return;
    stream_error_ = sound::ErrPlay;
    loop_.Stop();
  });
  if (has_window) loop_.Watch(window_.WakeFd(), [this] { OnWindow(); });
  for (int backend : {midi::MidiInput::Alsa, midi::MidiInput::Jack})
    if (midi_backends & backend) loop_.Watch(midi_links_.WakeFd(backend), [this, backend] { OnMidi(backend); });
  if (session_) loop_.Watch(session_->WakeFd(), [this] { OnSession(); });
  terminal_.SetUp();  // keys without echo or Enter from now, if the menus did not already
  loop_.Watch(terminal_.Fd(), [this] { OnTerminalByte(); });
}

void Synthscope::AfterEvent() {
  if (OutputLost()) loop_.Stop();
}

void Synthscope::OnTerminalByte() {
  terminal_.ReadByte();
  TakeTerminalKeys();
}

// The keys the terminal's bytes made; while an escape sequence may go on, a
// timer ends it after EscapeWaitMs without a byte.
void Synthscope::TakeTerminalKeys() {
  loop_.Cancel(escape_timer_);
  escape_timer_ = 0;
  int key;
  while (!loop_.Stopped() && terminal_.Take(key)) {
    if (Press(key, layout_, false)) loop_.Stop();
    AfterEvent();
  }
  if (terminal_.Waiting())
    escape_timer_ = loop_.At(events::NowNs() + console::EscapeWaitMs * 1000000LL, [this] {
      escape_timer_ = 0;
      terminal_.Expire();
      TakeTerminalKeys();
    });
}

void Synthscope::OnWindow() {
  const int events = window_.TakeEvents();
  if (events & window::ScopeWindow::DisplayLost) {
    std::printf("The window is gone (the display went away): playing on with sound and console only\n");
    std::fflush(stdout);
  }
  if (events & window::ScopeWindow::CloseRequested) {
    loop_.Stop();
    return;
  }
  bool quit = false;
  window_.TakeKeys([&](const window::KeyEvent& k) {
    if (k.kind == window::KeyEvent::Release) return LiftWindowKey(k.key);
    control::KeyLayout unread = window_layout_;  // read without moving the layout's own reading
    if (k.kind == window::KeyEvent::Repeat && control::NoteKey(unread.Translate(k.key))) return;  // one note held
    quit = quit || Press(k.key, window_layout_, true);
  });
  if (quit) loop_.Stop();
  AfterEvent();
}

void Synthscope::OnMidi(int backend) {
  midi_links_.Drain(backend, [this](const midi::MidiMessage& m) {
    if (!control::ApplyMidi(instrument_.Settings(), counters_, notes_, m)) return;
    dirty_ = true;
    PrintReadout();
  });
  TellDirty();
  AfterEvent();
}

void Synthscope::OnSession() {
  nsm::NsmClient::Request request;
  while (session_->Take(request)) {
    if (request.kind == nsm::NsmClient::Request::Save) {
      const base::Status done = patch::Save(patch_.save, instrument_.Settings(), counters_);
      session_->Reply(request, static_cast<bool>(done),
                      done ? "Saved" : "cannot save " + base::Printable(patch_.save) + ": " + done.message());
      if (done) dirty_ = false;
    } else {
      session_->Reply(request, false, "synthscope opens its session once, at start");
    }
  }
  TellDirty();
  AfterEvent();
}

// One key, from the terminal or from the window, each through its own
// reading of the layout: true for ESC. `held` for a key whose release will
// be told (the window's).
bool Synthscope::Press(int key, control::KeyLayout& from, bool held) {
  if (key == console::Escape) return true;
  const int mapped = from.Translate(key);
  if (mapped == control::KeyLayout::Pending) return false;
  synth::Settings& s = instrument_.Settings();
  const control::Command command = control::CommandFor(mapped);
  if (command == control::Command::Save && SaveSound(s, counters_, patch_.save, patch_.create)) {
    dirty_ = false;
    patch_.create = false;  // made: from now on it is kept as any patch file
  }
  if (command == control::Command::Start) {
    control::Restart(s, counters_);
    dirty_ = true;
  }
  if (command == control::Command::Labels && has_window_) {
    window_.ShowLabels(!window_.LabelsShown());
    RememberLabels(window_.LabelsShown());
  }
  if (command == control::Command::NextSound) StepSound(+1);
  if (command == control::Command::PreviousSound) StepSound(-1);
  if (command == control::Command::Gate) {
    control::ToggleGate(s);
    dirty_ = true;
  }
  if (command == control::Command::Silence) {
    dirty_ = dirty_ || s.Gate == 0;
    control::SilenceAll(s, notes_);
    timed_notes_.Clear();
    window_notes_.clear();
    LiftDueNotes();  // none left: the timer goes
  }
  if (control::ApplyKey(s, counters_, mapped)) dirty_ = true;
  if (s.Gate != 0 && control::NoteKey(mapped)) PlayNote(key, held);
  PrintReadout();
  TellDirty();
  return false;
}

// Page Down and Page Up: the next or the previous sound, the gate left as
// the player has it (as Ctrl+N leaves it). Ctrl+S then keeps the sound
// where it came from, a factory sound as a new numbered file; in a
// session, in the session's file, which no longer holds what plays.
void Synthscope::StepSound(int by) {
  const base::Result<std::vector<patch::Listed>> list = patch::StepList();
  if (!list) {
    std::fprintf(stderr, "synthscope: no sound to step to: %s\n", list.message().c_str());
    return;
  }
  const std::vector<patch::Listed>& sounds = list.value();
  if (sounds.empty()) {
    std::fprintf(stderr, "synthscope: no sound to step to: no factory sound was found, and none of yours\n");
    return;
  }
  const std::size_t at = patch::Neighbour(sounds.size(), patch::PlaceOf(sounds, sound_file_), by);
  const patch::Listed& next = sounds[at];
  synth::Settings& s = instrument_.Settings();
  const std::int32_t gate = s.Gate;
  if (const base::Status loaded = patch::Load(next.sound.path, s, counters_); !loaded) {
    std::fprintf(stderr, "synthscope: %s\n", loaded.message().c_str());
    sound_file_ = next.sound.path;  // the next step goes on past it
    return;
  }
  s.Gate = gate;
  sound_file_ = next.sound.path;
  if (!session_) patch_ = PatchChoice{next.sound.path, next.factory ? "" : next.sound.path, false};
  if (has_window_) window_.SetSoundName(next.sound.name);
  dirty_ = session_ != nullptr;
  const std::string& about = next.sound.description;
  std::printf("Sound %zu of %zu: %s (%s)%s%s\n", at + 1, sounds.size(), base::Printable(next.sound.name).c_str(),
              next.factory ? "factory" : "yours", about.empty() ? "" : ": ", base::Printable(about).c_str());
}

// With the gate on, the note a note key just set is struck: held until the
// window's key comes up, or for the note length on the terminal, which
// tells no release; the terminal's auto-repeat of a key whose note still
// sounds extends the note instead.
void Synthscope::PlayNote(int key, bool held) {
  synth::Settings& s = instrument_.Settings();
  const std::int32_t note = s.Note;
  if (held) {
    LiftWindowKey(key);  // pressed again with no release seen: its old note goes
    notes_.Strike(s, note);
    window_notes_.emplace_back(key, note);
    return;
  }
  if (timed_notes_.Press(key, note, events::NowNs()) == control::TimedNotes::Action::Strike) notes_.Strike(s, note);
  LiftDueNotes();
}

void Synthscope::LiftWindowKey(int key) {
  for (auto k = window_notes_.begin(); k != window_notes_.end(); ++k)
    if (k->first == key) {
      notes_.Lift(instrument_.Settings(), k->second);
      window_notes_.erase(k);
      return;
    }
}

// The terminal's notes whose length ran out are lifted; the loop's timer
// is set for the next.
void Synthscope::LiftDueNotes() {
  loop_.Cancel(lift_timer_);
  lift_timer_ = 0;
  std::int32_t note = 0;
  while (timed_notes_.TakeDue(events::NowNs(), note)) notes_.Lift(instrument_.Settings(), note);
  if (const long long next = timed_notes_.NextLift(); next >= 0)
    lift_timer_ = loop_.At(next, [this] {
      lift_timer_ = 0;
      LiftDueNotes();
    });
}

void Synthscope::PrintReadout() {
  control::PrintReadout(instrument_.Settings(), instrument_.Readout());
  std::fflush(stdout);
}

void Synthscope::TellDirty() {
  if (session_) session_->SetDirty(dirty_);
}

// Every way out that ends in order: the stream, the sound system, the
// recording and the window, in that order.
void Synthscope::Shutdown() {
  midi_.Close();
  watch_.Stop();
  if (stream_) FSOUND_Stream_Close(stream_);
  stream_ = nullptr;
  FSOUND_Close();
  instrument_.StopScope();
  if (recorder_.IsOpen() && recorder_.Finish()) {  // a failure was said when it happened
    const auto frames = static_cast<unsigned long long>(recorder_.FramesPushed());
    std::printf("Recorded %llu frames (%.2f s) to %s\n", frames, static_cast<double>(frames) / rate_,
                base::Printable(recorder_.Path()).c_str());
    std::fflush(stdout);
  }
  window_left_behind_ = !window_.Close();
}

// The stream could not start, or its output went away while playing
// (ErrPlay): the same two lines, the reason's where the library gave one,
// and status 1, everything closed first.
int Synthscope::StreamFailed(int error, const char* detail) {
  console::PrintFailure(stdout, error, detail);
  Shutdown();
  return Close(1);
}

// After Shutdown: an ending signal, taken by the loop or come while shutting
// down, ends the process by that signal, so that its status is the
// signal's own; otherwise the terminal is put back and `status` stands.
int Synthscope::Close(int status) {
  if (signals_ && !signal_) signal_ = signals_->Taken();
  if (signal_) console::EndBySignal(signal_);
  console::RestoreTerminal();
  return Ending(status);
}

// A recording that failed makes any status 1, so that a lost take is never
// reported as success. With the window's thread left behind on a display
// that went away, or a sound library call that never returned, that
// library may hold its locks for good, and exit handlers that call into it
// would never return: the process ends here without them.
int Synthscope::Ending(int status) {
  if (recorder_.Failed()) status = 1;
  std::fflush(stdout);
  if (window_left_behind_ || sound::SoundLibraryLeftBehind()) _exit(status);
  return status;
}

}  // namespace app
