/*
 * Opens virtual MIDI input ports through RtMidi, one on the ALSA sequencer and one on JACK. Each
 * is a Port that hands every non-empty message to the caller's sink, with its back end bit and
 * user pointer. Open silences both libraries' error output, tries each requested back end and
 * returns the bits of those it opened. Close, also run by the destructor, destroys the ports.
 */
#include "audio/midi_input.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace audio {

namespace {

constexpr const char* PortName = "synthscope";

void SilentAlsa(const char*, int, const char*, int, const char*, ...) {}
void SilentJack(const char*) {}

}  // namespace

struct MidiInput::Port {
  int backend = 0;
  Sink sink = nullptr;
  void* user = nullptr;
  // Set by OnError while the port opens; Open returns null for it even when nothing was thrown.
  bool failed = false;
  std::unique_ptr<RtMidiIn> in;

  static void OnMessage(double, std::vector<unsigned char>* message, void* self) {
    auto* port = static_cast<Port*>(self);
    if (message && !message->empty()) port->sink(port->backend, message->data(), message->size(), port->user);
  }
  static void OnError(RtMidiError::Type, const std::string&, void* self) { static_cast<Port*>(self)->failed = true; }

  // The port on one back end, or null when that back end is not there.
  static std::unique_ptr<Port> Open(int backend, Sink sink, void* user) {
    auto port = std::make_unique<Port>();
    port->backend = backend;
    port->sink = sink;
    port->user = user;
    try {
      const bool alsa = backend == Alsa;
      port->in = std::make_unique<RtMidiIn>(alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK,
                                            alsa ? "synthscope" : "synthscope-midi");
      // The callbacks hold port.get(); the Port lives on the heap, so it does not move when the
      // unique_ptr is returned.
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
  // Both libraries report what they cannot reach on standard error: not here.
  snd_lib_error_set_handler(SilentAlsa);
  jack_set_error_function(SilentJack);
  jack_set_info_function(SilentJack);
  int opened = 0;
  // ALSA is tried only when /dev/snd/seq can be read and written.
  if ((backends & Alsa) && access("/dev/snd/seq", R_OK | W_OK) == 0 && (alsa_ = Port::Open(Alsa, sink, user)))
    opened |= Alsa;
  if ((backends & Jack) && (jack_ = Port::Open(Jack, sink, user))) opened |= Jack;
  return opened;
}

void MidiInput::Close() {
  alsa_.reset();
  jack_.reset();
}

}  // namespace audio
