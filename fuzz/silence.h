// Whether the code a harness drives printed anything. From its
// construction on, standard output goes to a file in memory and std::cerr
// and std::clog to a buffer; libFuzzer and the sanitizers keep the standard
// error's descriptor for their own reports, so C stdio's stderr is not watched.
#pragma once

#include <sstream>

namespace fuzz {

class Silence {
 public:
  Silence();
  Silence(const Silence&) = delete;
  Silence& operator=(const Silence&) = delete;

  // True while nothing has been printed since the construction.
  bool Quiet();

 private:
  std::stringstream caught_;  // what std::cerr and std::clog were given
  int output_ = -1;           // the memory file behind standard output
};

}  // namespace fuzz
