// Reads keys through the console layer and prints each one's code, until ESC
// (or end of input, which reads as ESC). For the terminal tests.
#include <cstdio>

#include "console/keyboard.h"

int main() {
  console::Terminal& keys = console::TheTerminal();
  keys.SetUp();  // before "ready", so that no key typed after it is echoed
  std::printf("ready\n");
  std::fflush(stdout);
  for (int key = keys.ReadKey(); key != console::Escape; key = keys.ReadKey()) {
    std::printf("key %d\n", key);
    std::fflush(stdout);
  }
  std::printf("escape\n");
  return 0;
}
