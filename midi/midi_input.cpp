#include "midi/midi_input.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "sound/quiet_libraries.h"

namespace midi {

namespace {

constexpr const char* PortName = "synthscope";

// RtMidi writes what it cannot do to std::cerr from its constructor, before
// an error callback can be set: muted while one is made.
class MutedCerr {
 public:
  MutedCerr() : saved_(std::cerr.rdbuf(nullptr)) {}
  ~MutedCerr() {
    std::cerr.rdbuf(saved_);
    std::cerr.clear();
  }
  MutedCerr(const MutedCerr&) = delete;
  MutedCerr& operator=(const MutedCerr&) = delete;

 private:
  std::streambuf* saved_;
};

}  // namespace

// On JACK the port is read directly: JACK hands over whole events, and
// RtMidi's JACK input keeps gathering every event after a system-exclusive
// message left open (no F7) into that message, waiting for an F7, so every
// later note was lost. Each event goes to the sink as it is, from JACK's
// process thread, where the parser sees a status byte end such a message.
struct MidiInput::JackPort {
  jack_client_t* client = nullptr;
  jack_port_t* port = nullptr;
  Sink sink = nullptr;
  void* user = nullptr;

  ~JackPort() {
    if (client) jack_client_close(client);
  }

  static int Process(jack_nframes_t frames, void* self) {
    auto* p = static_cast<JackPort*>(self);
    void* buffer = jack_port_get_buffer(p->port, frames);
    const jack_nframes_t events = jack_midi_get_event_count(buffer);
    for (jack_nframes_t i = 0; i < events; ++i) {
      jack_midi_event_t event;
      if (jack_midi_event_get(&event, buffer, i) == 0 && event.size > 0)
        p->sink(Jack, event.buffer, event.size, p->user);
    }
    return 0;
  }

  // The port, or null when no JACK server runs (never started for it).
  static std::unique_ptr<JackPort> Open(Sink sink, void* user) {
    auto p = std::make_unique<JackPort>();
    p->sink = sink;
    p->user = user;
    p->client = jack_client_open("synthscope-midi", JackNoStartServer, nullptr);
    if (!p->client) return nullptr;
    p->port = jack_port_register(p->client, PortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!p->port || jack_set_process_callback(p->client, Process, p.get()) != 0 || jack_activate(p->client) != 0)
      return nullptr;
    return p;
  }
};

// On the ALSA sequencer, through RtMidi.
struct MidiInput::AlsaPort {
  Sink sink = nullptr;
  void* user = nullptr;
  bool failed = false;
  std::unique_ptr<RtMidiIn> in;

  static void OnMessage(double, std::vector<unsigned char>* message, void* self) {
    auto* port = static_cast<AlsaPort*>(self);
    if (message && !message->empty()) port->sink(Alsa, message->data(), message->size(), port->user);
  }
  static void OnError(RtMidiError::Type, const std::string&, void* self) {
    static_cast<AlsaPort*>(self)->failed = true;
  }

  // The port, or null when the sequencer is not there.
  static std::unique_ptr<AlsaPort> Open(Sink sink, void* user) {
    auto port = std::make_unique<AlsaPort>();
    port->sink = sink;
    port->user = user;
    try {
      {
        const MutedCerr muted;
        port->in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, "synthscope");
      }
      port->in->setErrorCallback(OnError, port.get());
      port->in->ignoreTypes(true, true, true);  // no system exclusive, timing or active sensing
      port->in->setCallback(OnMessage, port.get());
      port->in->openVirtualPort(PortName);
    } catch (const RtMidiError&) {
      return nullptr;
    }
    if (port->failed) return nullptr;
    return port;
  }
};

MidiInput::MidiInput() = default;
MidiInput::~MidiInput() { Close(); }

int MidiInput::Open(int backends, Sink sink, void* user) {
  sound::QuietAlsaAndJack();
  int opened = 0;
  if ((backends & Alsa) && access("/dev/snd/seq", R_OK | W_OK) == 0 && (alsa_ = AlsaPort::Open(sink, user)))
    opened |= Alsa;
  if ((backends & Jack) && (jack_ = JackPort::Open(sink, user))) opened |= Jack;
  return opened;
}

void MidiInput::Close() {
  alsa_.reset();
  jack_.reset();
}

}  // namespace midi
