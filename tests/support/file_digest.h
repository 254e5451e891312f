// A file's SHA-256, as the digests the tests store were made (sha256sum).
#pragma once

#include <string>

// The 64 hexadecimal digits of the file at `path`, or "" when it cannot be
// read.
std::string Sha256(const std::string& path);
