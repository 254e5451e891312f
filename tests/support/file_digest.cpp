/*
 * Runs sha256sum on the path in a child whose standard output is a pipe, and returns the first 64
 * characters it prints, only when all 64 arrived and the child exited with status 0; otherwise "".
 */
#include "file_digest.h"

#include <sys/wait.h>
#include <unistd.h>

std::string Sha256(const std::string& path) {
  // sha256sum itself, with the path as its own argument rather than through
  // a shell.
  int out[2];
  if (pipe(out) != 0) return "";
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execlp("sha256sum", "sha256sum", "--", path.c_str(), static_cast<char*>(nullptr));
    // Reached only if exec fails; status 127 makes the final check return "".
    _exit(127);
  }
  close(out[1]);
  char digest[65] = {};
  std::size_t got = 0;
  while (child > 0 && got < 64) {
    const ssize_t n = read(out[0], digest + got, 64 - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(out[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  return got == 64 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::string(digest, 64) : "";
}
