// A JACK client of the tests' own that plays a MIDI keyboard into another
// client and records what that client plays back, on one clock: JACK's
// frames.
//
//   jack_midi_probe MIDI_PORT AUDIO_CLIENT SECONDS OUT.raw EVENT@SECONDS...
//
// Connects its MIDI output to MIDI_PORT and AUDIO_CLIENT's first output port
// to its input, records SECONDS of audio as 16-bit samples, and sends each
// note-on (velocity 100) at the first frame of the cycle in which its time
// has come. An EVENT is a note number, or ':' and the bytes of one JACK MIDI
// event in hex (":F0010203", a system-exclusive message left open), sent as
// they are. Prints, per event: "sent EVENT at FRAME" (frames from the start
// of the recording), then "xruns N". The latency of a note comes out in frames.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Note {
  std::string name;
  std::vector<jack_midi_data_t> bytes;
  jack_nframes_t at;  // frames from the start of the recording
  std::atomic<long long> sent{-1};
};

jack_port_t* g_in = nullptr;
jack_port_t* g_out = nullptr;
std::vector<short> g_samples;
std::vector<Note>* g_notes = nullptr;
std::atomic<size_t> g_recorded{0};
std::atomic<bool> g_recording{false};
std::atomic<int> g_xruns{0};

short ToShort(float v) {
  const double s = std::round(static_cast<double>(v) * 32768.0);
  return static_cast<short>(s > 32767 ? 32767 : s < -32768 ? -32768 : s);
}

int Process(jack_nframes_t n, void*) {
  void* midi = jack_port_get_buffer(g_out, n);
  jack_midi_clear_buffer(midi);
  if (!g_recording.load()) return 0;
  const size_t start = g_recorded.load();
  for (Note& note : *g_notes) {
    if (note.sent.load() >= 0 || note.at > start + n) continue;
    if (jack_midi_event_write(midi, 0, note.bytes.data(), note.bytes.size()) == 0)
      note.sent = static_cast<long long>(start);
  }
  const auto* in = static_cast<const float*>(jack_port_get_buffer(g_in, n));
  size_t at = start;
  for (jack_nframes_t i = 0; i < n && at < g_samples.size(); ++i) g_samples[at++] = ToShort(in[i]);
  g_recorded = at;
  return 0;
}

int Xrun(void*) {
  ++g_xruns;
  return 0;
}

std::string FirstPort(jack_client_t* client, const std::string& pattern, unsigned long flags, const char* type) {
  for (int tries = 0; tries < 2000; ++tries) {
    const char** ports = jack_get_ports(client, pattern.c_str(), type, flags);
    std::string found = ports && ports[0] ? ports[0] : "";
    jack_free(ports);
    if (!found.empty()) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: jack_midi_probe MIDI_PORT AUDIO_CLIENT SECONDS OUT.raw EVENT@SECONDS...\n");
    return 2;
  }
  jack_client_t* client = jack_client_open("midi-probe", JackNoStartServer, nullptr);
  if (!client) {
    std::fprintf(stderr, "jack_midi_probe: no JACK server\n");
    return 1;
  }
  const double rate = jack_get_sample_rate(client);
  std::vector<Note> notes(static_cast<size_t>(argc - 5));
  for (int i = 5; i < argc; ++i) {
    Note& note = notes[static_cast<size_t>(i - 5)];
    const char* at = std::strchr(argv[i], '@');
    note.name.assign(argv[i], at ? static_cast<size_t>(at - argv[i]) : std::strlen(argv[i]));
    if (note.name.size() > 1 && note.name[0] == ':') {
      for (size_t k = 1; k + 1 < note.name.size(); k += 2)
        note.bytes.push_back(static_cast<jack_midi_data_t>(std::stoi(note.name.substr(k, 2), nullptr, 16)));
    } else {
      note.bytes = {0x90, static_cast<jack_midi_data_t>(std::atoi(note.name.c_str())), 100};
    }
    note.at = static_cast<jack_nframes_t>((at ? std::atof(at + 1) : 0.0) * rate);
  }
  g_notes = &notes;
  g_samples.resize(static_cast<size_t>(std::atof(argv[3]) * rate));
  g_in = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  g_out = jack_port_register(client, "midi", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  jack_set_process_callback(client, Process, nullptr);
  jack_set_xrun_callback(client, Xrun, nullptr);
  jack_activate(client);

  const std::string midi_port = FirstPort(client, argv[1], JackPortIsInput, JACK_DEFAULT_MIDI_TYPE);
  const std::string audio_port =
      FirstPort(client, std::string(argv[2]) + ":", JackPortIsOutput, JACK_DEFAULT_AUDIO_TYPE);
  if (midi_port.empty() || audio_port.empty() || jack_connect(client, jack_port_name(g_out), midi_port.c_str()) ||
      jack_connect(client, audio_port.c_str(), jack_port_name(g_in))) {
    std::fprintf(stderr, "jack_midi_probe: cannot connect to %s and %s\n", argv[1], argv[2]);
    return 1;
  }
  g_xruns = 0;
  g_recording = true;
  while (g_recorded.load() < g_samples.size()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  g_recording = false;
  jack_client_close(client);

  std::FILE* out = std::fopen(argv[4], "wb");
  if (!out) return 1;
  std::fwrite(g_samples.data(), sizeof(short), g_recorded.load(), out);
  std::fclose(out);
  for (const Note& note : notes) std::printf("sent %s at %lld\n", note.name.c_str(), note.sent.load());
  std::printf("xruns %d\n", g_xruns.load());
  return 0;
}
