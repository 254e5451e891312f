// synthscope: the synthesiser played from the console keyboard, with its
// oscilloscope window. ESC, end of input or closing the window leaves it.
// Options (options.h) can choose the output and the driver instead of the
// menus, and record what plays.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/instrument_source.h"
#include "app/options.h"
#include "app/output_list.h"
#include "app/record_tap.h"
#include "base/printable.h"
#include "console/keyboard.h"
#include "console/select_output.h"
#include "control/commands.h"
#include "control/control.h"
#include "control/layout.h"
#include "control/midi_control.h"
#include "engine/instrument.h"
#include "files/paths.h"
#include "midi/midi_input.h"
#include "midi/midi_queue.h"
#include "nsm/nsm_client.h"
#include "patch/patch.h"
#include "patch/patch_folder.h"
#include "recording/recorder.h"
#include "recording/wav_file.h"
#include "sound/bounded_call.h"
#include "sound/frame_source.h"
#include "sound/fsound.h"
#include "sound/stream_format.h"
#include "sound/stream_watch.h"
#include "synth/units.h"
#include "synth/voice.h"
#include "window/scope_window.h"

namespace {

window::ScopeWindow& TheWindow() {
  static auto* window = new window::ScopeWindow;  // never freed: its thread may be left parked
  return *window;
}

// Finished at exit too (a stream that fails), so the file is complete on
// every way out. The file itself is created only when the stream starts:
// leaving in a menu leaves a take already at that name as it was.
recording::Recorder& TheRecorder() {
  static recording::Recorder recorder;
  return recorder;
}

FSOUND_STREAM* g_stream = nullptr;

// The instrument the program plays, and the stream's and the recording's
// hold on it: never freed, as the stream's callback may still run when the
// process ends.
engine::Instrument& TheInstrument() {
  static auto* instrument = new engine::Instrument;
  return *instrument;
}

sound::FrameSource& TheSource() {
  static auto* source = new app::InstrumentSource(TheInstrument());
  return *source;
}

engine::BlockTap& TheRecordTap() {
  static auto* tap = new app::RecordTap(TheRecorder());
  return *tap;
}

// MIDI: each back end's thread reads its bytes into messages and queues them
// for the control loop.
struct MidiLink {
  midi::MidiParser parser;
  midi::MidiQueue queue;
};
MidiLink g_midi[2];  // ALSA sequencer, JACK

MidiLink& LinkFor(int backend) { return g_midi[backend == midi::MidiInput::Alsa ? 0 : 1]; }

void OnMidi(int backend, const std::uint8_t* bytes, std::size_t count, void*) {
  MidiLink& link = LinkFor(backend);
  link.parser.Feed(bytes, count, [&link](const midi::MidiMessage& m) { link.queue.Push(m); });
}

midi::MidiInput& TheMidi() {
  static auto* midi = new midi::MidiInput;  // never freed: Shutdown closes it
  return *midi;
}

sound::StreamWatch& TheWatch() {
  static auto* watch = new sound::StreamWatch;  // never freed: Shutdown stops it
  return *watch;
}

bool g_window_left_behind = false;

// Every way out that ends in order: the stream, the sound system, the
// recording and the window, in that order.
void Shutdown() {
  TheMidi().Close();
  TheWatch().Stop();
  if (g_stream) FSOUND_Stream_Close(g_stream);
  g_stream = nullptr;
  FSOUND_Close();
  TheInstrument().StopScope();
  recording::Recorder& recorder = TheRecorder();
  if (recorder.IsOpen() && recorder.Finish()) {  // a failure was said when it happened
    const auto frames = static_cast<unsigned long long>(recorder.FramesPushed());
    std::printf("Recorded %llu frames (%.2f s) to %s\n", frames, static_cast<double>(frames) / synth::SampleRate,
                base::Printable(recorder.Path()).c_str());
    std::fflush(stdout);
  }
  g_window_left_behind = !TheWindow().Close();
}

// Ends the process; a recording that failed makes any status 1, so that a
// lost take is never reported as success. With the window's thread left
// behind on a display that went away, or a sound library call that never
// returned, that library may hold its locks for good, and exit handlers that
// call into it would never return: they are skipped.
[[noreturn]] void End(int status) {
  if (TheRecorder().Failed()) status = 1;
  std::fflush(stdout);
  if (g_window_left_behind || sound::SoundLibraryLeftBehind()) _exit(status);
  std::exit(status);
}

// The stream could not start, or its output went away while playing
// (ErrPlay): the same two lines and status 1, everything closed first.
[[noreturn]] void StreamFailed(int error) {
  std::printf("Error!\n");
  std::printf("%s\n", console::ErrorText(error));
  std::fflush(stdout);
  Shutdown();
  console::RestoreTerminal();
  End(1);
}

// A standard descriptor that was closed before the start would be handed
// to the next file opened, and the read-outs would be written into the
// recording: each one is held by a descriptor on which reads end at once and
// writes fail, so a closed output ends the program as a broken one does.
void HoldClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = open("/dev/null", O_RDONLY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

// The read-outs could not be written: standard output was closed, or its
// reader went away (SIGPIPE is ignored for this). Ends as the end of input does.
bool OutputLost() { return std::ferror(stdout) != 0; }

[[noreturn]] void UsageError(const std::string& message) {
  std::fprintf(stderr, "synthscope: %s\n", message.c_str());
  std::exit(2);
}

// A session manager's client, when NSM_URL names one; never freed, as
// liblo's thread may still be running when the process ends.
nsm::NsmClient* g_session = nullptr;

// The labels' state kept in the config file for the next start; a failure
// is one line on standard error.
void RememberLabels(bool shown) {
  const std::string path = app::ConfigPath();
  if (path.empty()) return;
  if (const base::Status kept = app::SetConfigValue(path, "labels", shown ? "on" : "off"); !kept)
    std::fprintf(stderr, "synthscope: cannot keep the labels' state in %s: %s\n", base::Printable(path).c_str(),
                 kept.message().c_str());
}

// Saves the settings to `path`, or to a new numbered file in the patch
// folder when none was named, and says where in one line; a failure is one
// line on standard error, and the sound plays on. True when saved.
bool SaveSound(const synth::Settings& s, const synth::WaveCounters& counters, const std::string& path) {
  base::Result<std::string> saved = path;
  if (path.empty())
    saved = patch::SaveNew(s, counters);
  else if (base::Status done = patch::Save(path, s, counters); !done)
    saved = done;
  if (saved) {
    std::printf("Saved the sound to %s\n", base::Printable(saved.value()).c_str());
  } else {
    std::fprintf(stderr, "synthscope: cannot save the sound to %s: %s\n",
                 base::Printable(path.empty() ? patch::PatchFolder() : path).c_str(), saved.message().c_str());
  }
  std::fflush(stdout);
  return static_cast<bool>(saved);
}

// Joins the session manager at `url`: announces the program, then waits
// (10 s at most) to be told where its state lives, which becomes the patch
// it starts from (when there is one) and saves to. The sound goes to the
// output the options or the config name, or to JACK, with no menus.
void JoinSession(const char* url, const char* executable, app::Options& options, synth::Settings& s,
                 synth::WaveCounters& counters) {
  g_session = new nsm::NsmClient;
  if (const base::Status joined = g_session->Announce(url, executable); !joined)
    UsageError("cannot join the session: " + joined.message());
  if (!options.output_key) options.output_key = '3';  // JACK, as session managers expect
  if (options.driver.empty()) options.driver = "1";
  pollfd wake{g_session->WakeFd(), POLLIN, 0};
  nsm::NsmClient::Request request;
  for (int waited = 0; waited < 100 && !g_session->Take(request); ++waited) poll(&wake, 1, 100);
  if (request.path.empty()) UsageError("the session manager at " + std::string(url) + " never said where to open");
  options.patch = request.path + ".patch";
  if (access(options.patch.c_str(), F_OK) != 0) {  // a new session: the start sound, kept at once
    if (const base::Status saved = patch::Save(options.patch, s, counters); !saved) {
      const std::string why = "cannot save " + base::Printable(options.patch) + ": " + saved.message();
      g_session->Reply(request, false, why);
      UsageError(why);
    }
  }
  if (const base::Status loaded = patch::Load(options.patch, s, counters); !loaded) {
    g_session->Reply(request, false, loaded.message());
    UsageError(loaded.message());
  }
  g_session->Reply(request, true, "Opened");
}

// The preset the options make; ends the program (status 2) when --driver
// names no driver of the chosen output.
console::Preset PresetFor(const app::Options& options) {
  console::Preset preset;
  preset.output_key = options.output_key;
  if (options.driver.empty()) return preset;
  FSOUND_SetOutput(console::OutputForKey(options.output_key));
  std::vector<std::string> names;
  for (int i = 0; i < FSOUND_GetNumDrivers(); ++i) names.push_back(FSOUND_GetDriverName(i));
  std::string error;
  preset.driver = app::FindDriver(options.driver, names, error);
  if (preset.driver < 0) {
    FSOUND_Close();
    UsageError(error + " for --output " + app::OutputName(options.output_key));
  }
  return preset;
}

}  // namespace

int main(int argc, char** argv) {
  HoldClosedStandardDescriptors();
  app::Options options;
  std::string error;
  // The config file's defaults first, so that the command line wins.
  const base::Result<std::vector<std::string>> config = app::ReadConfig(app::ConfigPath());
  if (!config) UsageError(config.message());
  std::vector<std::string> args = config.value();
  args.insert(args.end(), argv + 1, argv + argc);
  if (!app::ParseOptions(args, options, error)) UsageError(error);
  if (options.help) {
    std::fputs(app::Usage(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("synthscope %s\n", SYNTHSCOPE_VERSION);
    return 0;
  }
  if (options.list) {
    app::PrintOutputList(console::TheSoundLibrary(), stdout);
    FSOUND_Close();
    return 0;
  }
  if (!options.record.empty()) {
    if (const base::Status can = recording::WavFile::CanCreate(options.record); !can)
      UsageError("cannot record to " + base::Printable(options.record) + ": " + can.message());
    signal(SIGXFSZ, SIG_IGN);               // a file grown past its size limit is a write failure, said as one
    console::DeferEndingSignals(Shutdown);  // a signal ends it in order too, the file complete
  }
  engine::Instrument& instrument = TheInstrument();
  synth::Settings& s = instrument.Settings();
  synth::WaveCounters counters{};  // the keys' own, this thread's
  if (const char* url = std::getenv("NSM_URL"); url && *url) {
    JoinSession(url, argv[0], options, s, counters);  // the session's patch loaded there
  } else if (!options.patch.empty()) {
    if (const base::Status loaded = patch::Load(options.patch, s, counters); !loaded) UsageError(loaded.message());
  }
  // The recording starts by emptying its file: it must not be the sound kept.
  if (!options.record.empty() && !options.patch.empty() && files::SameFile(options.record, options.patch))
    UsageError("cannot record to " + base::Printable(options.record) +
               ": it is the patch file, which the "
               "recording would overwrite");
  instrument.Readout().Reset(s);  // as a voice that has not played yet
  control::Layout layout_name = control::Layout::Azerty;
  control::LayoutNamed(options.keys, layout_name);
  control::KeyLayout layout(layout_name);
  const console::Preset preset = PresetFor(options);

  console::InstallSignalHandlers();

  // A failed start is not acted on here: the stream below cannot be
  // created then, and says so.
  if (console::SelectOutput(console::TheTerminal(), console::TheSoundLibrary(), stdout, preset) ==
      console::MenuResult::Quit)
    End(0);

  // Nothing is printed about MIDI: a port that cannot be opened is simply not there.
  const int midi = TheMidi().Open(options.midi, OnMidi, nullptr);

  // The window belongs to a thread of its own; start-up waits until it is open.
  window::ScopeWindow& window = TheWindow();
  std::string why;
  const bool has_window = window.Open(instrument.Pictures(), s, layout, why);
  if (has_window) window.ShowLabels(options.labels);
  console::InstallSignalHandlers();  // SDL takes SIGINT and SIGTERM for itself

  std::fflush(stdout);
  if (std::system("clear") == -1) {
    // no shell: the screen just is not cleared
  }
  for (const char* line : control::HelpLines) std::printf("%s", layout.Help(line).c_str());
  if (!has_window) std::printf("No window (%s): running with sound and console only\n", why.c_str());
  std::fflush(stdout);

  // The scope pass's thread draws for the window and works out the
  // read-out's effective fields.
  instrument.StartScope();
  if (!options.record.empty()) {
    TheRecorder().Start(options.record);  // a failure is said, and the sound plays on
    instrument.SetTap(&TheRecordTap());   // what is played goes to the file too
  }
  g_stream = FSOUND_Stream_Create(sound::PlayFrameSource, sound::StreamBytes, sound::StreamMode, synth::SampleRate,
                                  &TheSource());
  if (!g_stream) StreamFailed(FSOUND_GetError());
  if (FSOUND_Stream_Play(0, g_stream) == -1) StreamFailed(FSOUND_GetError());
  TheWatch().Start(g_stream);
  if (!options.patch.empty()) {  // the sound it starts from
    control::PrintReadout(s, instrument.Readout());
    std::fflush(stdout);
  }

  // Waits for each key, or for the window: the audio thread needs the core
  // more than a poll loop.
  console::Terminal& keys = console::TheTerminal();
  if (has_window) keys.WakeOn(window.WakeFd());
  keys.WakeOn(TheWatch().WakeFd());
  for (int backend : {midi::MidiInput::Alsa, midi::MidiInput::Jack})
    if (midi & backend) keys.WakeOn(LinkFor(backend).queue.WakeFd());
  if (g_session) keys.WakeOn(g_session->WakeFd());
  bool dirty = false;  // the settings moved since they were last saved or loaded, for NSM
  // One key, from the terminal or from the window, each through its own
  // reading of the layout: true for ESC.
  control::KeyLayout window_layout = layout;
  const auto press = [&](int key, control::KeyLayout& from) {
    if (key == console::Escape) return true;
    const int mapped = from.Translate(key);
    if (mapped == control::KeyLayout::Pending) return false;
    const control::Command command = control::CommandFor(mapped);
    if (command == control::Command::Save && SaveSound(s, counters, options.patch)) dirty = false;
    if (command == control::Command::Start) {
      control::Restart(s, counters);
      dirty = true;
    }
    if (command == control::Command::Labels && has_window) {
      window.ShowLabels(!window.LabelsShown());
      RememberLabels(window.LabelsShown());
    }
    if (control::ApplyKey(s, counters, mapped)) dirty = true;
    control::PrintReadout(s, instrument.Readout());
    std::fflush(stdout);
    if (g_session) g_session->SetDirty(dirty);
    return false;
  };
  bool quit = false;
  while (!quit && !OutputLost()) {
    const int key = keys.ReadKey();
    if (key != console::Wake) {
      quit = press(key, layout);
      continue;
    }
    if (TheWatch().Gone()) StreamFailed(sound::ErrPlay);
    const int events = has_window ? window.TakeEvents() : 0;
    if (events & window::ScopeWindow::DisplayLost) {
      std::printf("The window is gone (the display went away): playing on with sound and console only\n");
      std::fflush(stdout);
    }
    if (events & window::ScopeWindow::CloseRequested) break;
    if (has_window) window.TakeKeys([&](int k) { quit = quit || press(k, window_layout); });
    for (MidiLink& link : g_midi) {
      link.queue.Drain([&](const midi::MidiMessage& m) {
        if (!control::ApplyMidi(s, counters, m)) return;
        dirty = true;
        control::PrintReadout(s, instrument.Readout());
        std::fflush(stdout);
      });
    }
    if (g_session) {
      nsm::NsmClient::Request request;
      while (g_session->Take(request)) {
        if (request.kind == nsm::NsmClient::Request::Save) {
          const base::Status done = patch::Save(options.patch, s, counters);
          g_session->Reply(request, static_cast<bool>(done),
                           done ? "Saved" : "cannot save " + base::Printable(options.patch) + ": " + done.message());
          if (done) dirty = false;
        } else {
          g_session->Reply(request, false, "synthscope opens its session once, at start");
        }
      }
      g_session->SetDirty(dirty);
    }
  }

  Shutdown();
  console::RestoreTerminal();
  End(0);
}
