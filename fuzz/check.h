// What a harness demands of the code it drives: a broken rule is reported
// on standard error and ends the run with abort(), which libFuzzer takes
// for a crash and keeps the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void Require(bool held, const char* rule) {
  if (held) return;
  std::fprintf(stderr, "broken rule: %s\n", rule);
  std::abort();
}

}  // namespace fuzz
