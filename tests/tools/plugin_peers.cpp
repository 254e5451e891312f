// Plays LV2 instruments side by side in the tests' own host (lv2_host.h),
// one note held (middle C, velocity 100, from the first block on), at one
// rate and the same block sizes, and prints the CPU time each block's run()
// took: the median and the worst over the run, in microseconds and as a
// share of the block's duration, and the left channel's peak, which says
// the note sounded. A figure to know, not a limit.
//
//   plugin_peers RATE SECONDS BLOCK[,BLOCK...] URI [URI...]
//
// The plugins are looked for where LV2_PATH says.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "lv2_host.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s RATE SECONDS BLOCK[,BLOCK...] URI [URI...]\n", argv[0]);
    return 2;
  }
  const double rate = std::atof(argv[1]);
  const double seconds = std::atof(argv[2]);
  std::vector<std::uint32_t> blocks;
  std::stringstream list(argv[3]);
  for (std::string b; std::getline(list, b, ',');) blocks.push_back(static_cast<std::uint32_t>(std::atoi(b.c_str())));
  lv2_host::World world;
  std::printf("%-40s %6s %11s %11s %10s %9s %7s\n", "plugin", "block", "median, us", "worst, us", "median, %",
              "worst, %", "peak");
  int status = 0;
  for (int u = 4; u < argc; ++u) {
    for (std::uint32_t frames : blocks) {
      lv2_host::Host host(world, argv[u], rate);
      if (!host.ok()) {
        std::printf("%-40s not found or not instantiated\n", argv[u]);
        status = 1;
        break;
      }
      host.SendMidi({0x90, 60, 100});
      const auto count = static_cast<std::size_t>(seconds * rate / frames);
      std::vector<double> cpu;
      std::vector<float> left, right;
      float peak = 0;  // that the note sounds
      for (std::size_t i = 0; i < count; ++i) {
        left.clear();
        right.clear();
        host.Run(frames, &left, &right);
        cpu.push_back(host.RunSeconds());
        for (float v : left) peak = std::max(peak, v < 0 ? -v : v);
      }
      std::sort(cpu.begin(), cpu.end());
      const double block = frames / rate, median = cpu[cpu.size() / 2], worst = cpu.back();
      std::printf("%-40s %6u %11.2f %11.2f %10.2f %9.2f %7.3f\n", argv[u], frames, 1e6 * median, 1e6 * worst,
                  100 * median / block, 100 * worst / block, peak);
    }
  }
  return status;
}
