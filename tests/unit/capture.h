// What a function writes to a stream, as a string.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

template <typename Write>
std::string Capture(Write write) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  write(out);
  std::fclose(out);
  std::string result(text, size);
  std::free(text);
  return result;
}
