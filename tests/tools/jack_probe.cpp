// A JACK client of the tests' own: records one output port of another
// client, with the time each cycle passed through the graph, and the times
// of the server's xruns.
//
//   jack_probe CLIENT SECONDS OUT.raw
//
// Waits (up to 20 s) for CLIENT's first output port, connects to it, records
// SECONDS of audio as 16-bit samples (JACK carries sample / 32768 as float),
// then prints: xruns N frames F seconds W playback_latency P. P is the
// playback latency in frames that JACK reports for the first physical
// playback port (what the sound still takes after the graph).
//
// OUT.raw.times gets one line per recorded cycle, "cycle FRAME USECS": the
// cycle that begins with the recording's frame FRAME reached this client at
// USECS, and one line per xrun, "xrun USECS": when the server told of it.
// Times are CLOCK_MONOTONIC microseconds read here, not JACK's own: JACK
// keeps CLOCK_MONOTONIC_RAW, and its frame times are an estimate that a
// machine which stalls now and then throws off by tens of milliseconds.
#include <jack/jack.h>
#include <time.h>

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

struct Cycle {
  unsigned long long frame;
  long long usecs;
};

jack_port_t* g_in = nullptr;
std::vector<short> g_samples;
std::vector<Cycle> g_cycles;  // sized before the recording starts
std::vector<long long> g_xrun_usecs;
std::atomic<size_t> g_recorded{0};
std::atomic<size_t> g_cycle_count{0};
std::atomic<size_t> g_xrun_count{0};
std::atomic<bool> g_recording{false};
std::atomic<unsigned long long> g_frames{0};

long long MonotonicUsecs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

short ToShort(float v) {
  const double s = std::round(static_cast<double>(v) * 32768.0);
  return static_cast<short>(s > 32767 ? 32767 : s < -32768 ? -32768 : s);
}

int Process(jack_nframes_t n, void*) {
  if (!g_recording.load()) return 0;
  g_frames += n;
  size_t at = g_recorded.load();
  if (const size_t c = g_cycle_count.load(); c < g_cycles.size() && at < g_samples.size()) {
    g_cycles[c] = {at, MonotonicUsecs()};
    g_cycle_count = c + 1;
  }
  const auto* in = static_cast<const float*>(jack_port_get_buffer(g_in, n));
  for (jack_nframes_t i = 0; i < n && at < g_samples.size(); ++i) g_samples[at++] = ToShort(in[i]);
  g_recorded = at;
  return 0;
}

int Xrun(void*) {
  if (!g_recording.load()) return 0;
  if (const size_t x = g_xrun_count.load(); x < g_xrun_usecs.size()) {
    g_xrun_usecs[x] = MonotonicUsecs();
    g_xrun_count = x + 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: jack_probe CLIENT SECONDS OUT.raw\n");
    return 2;
  }
  const std::string client_name = argv[1];
  const double seconds = std::atof(argv[2]);
  jack_client_t* client = jack_client_open("probe", JackNoStartServer, nullptr);
  if (!client) {
    std::fprintf(stderr, "jack_probe: no JACK server\n");
    return 1;
  }
  g_samples.resize(static_cast<size_t>(seconds * jack_get_sample_rate(client)));
  g_cycles.resize(g_samples.size() / 16 + 16);  // JACK's shortest period is 16 frames
  g_xrun_usecs.resize(100000);
  g_in = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  jack_set_process_callback(client, Process, nullptr);
  jack_set_xrun_callback(client, Xrun, nullptr);
  jack_activate(client);

  std::string source;
  for (int tries = 0; tries < 2000 && source.empty(); ++tries) {
    const char** ports = jack_get_ports(client, (client_name + ":").c_str(), nullptr, JackPortIsOutput);
    if (ports && ports[0]) source = ports[0];
    jack_free(ports);
    if (source.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (source.empty() || jack_connect(client, source.c_str(), jack_port_name(g_in)) != 0) {
    std::fprintf(stderr, "jack_probe: no output port of %s\n", client_name.c_str());
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  g_recording = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  g_recording = false;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const unsigned long long frames = g_frames.load();
  const size_t xruns = g_xrun_count.load();
  // Let the recording fill to its length when the server ran slow.
  for (int i = 0; i < 200 && g_recorded.load() < g_samples.size(); ++i) {
    g_recording = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  g_recording = false;
  jack_latency_range_t playback{0, 0};
  const char** physical =
      jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
  if (physical && physical[0])
    jack_port_get_latency_range(jack_port_by_name(client, physical[0]), JackPlaybackLatency, &playback);
  jack_free(physical);
  jack_client_close(client);

  std::FILE* out = std::fopen(argv[3], "wb");
  if (!out) return 1;
  std::fwrite(g_samples.data(), sizeof(short), g_recorded.load(), out);
  std::fclose(out);
  std::FILE* times = std::fopen((std::string(argv[3]) + ".times").c_str(), "w");
  if (!times) return 1;
  for (size_t c = 0; c < g_cycle_count.load(); ++c)
    std::fprintf(times, "cycle %llu %lld\n", g_cycles[c].frame, g_cycles[c].usecs);
  for (size_t x = 0; x < xruns; ++x) std::fprintf(times, "xrun %lld\n", g_xrun_usecs[x]);
  std::fclose(times);
  std::printf("xruns %zu frames %llu seconds %.6f playback_latency %u\n", xruns, frames, wall, playback.max);
  return 0;
}
