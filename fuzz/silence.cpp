/*
 * Watches for printing: standard output is moved onto a memfd, and the C++ error streams onto a
 * string buffer. Quiet is true while both are still empty.
 */
#include "fuzz/silence.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "fuzz/check.h"

namespace fuzz {

Silence::Silence() {
  // Flushed before the move, so that output from before the construction does not land in the
  // memfd.
  std::fflush(stdout);
  std::cout.flush();
  output_ = memfd_create("fuzz-stdout", 0);
  Require(output_ >= 0 && dup2(output_, STDOUT_FILENO) == STDOUT_FILENO, "standard output can be watched");
  std::cerr.rdbuf(caught_.rdbuf());
  std::clog.rdbuf(caught_.rdbuf());
}

bool Silence::Quiet() {
  // Both flushes come first, so that buffered output reaches the memfd before its size is read.
  std::cout.flush();
  std::fflush(stdout);
  struct stat written {};
  return fstat(output_, &written) == 0 && written.st_size == 0 && caught_.str().empty();
}

}  // namespace fuzz
