// Expectations the tests keep as data (tests/data), read the same way by
// every test that needs them.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace stored {

// The lines of a file in tests/data, blank lines and # comments left out.
inline std::vector<std::string> Lines(const std::string& name) {
  std::ifstream in(std::string(SYNTHSCOPE_DATA) + "/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

// The start patch's picture: row -> the colours in it.
inline std::map<int, std::set<std::uint32_t>> StartPictureRows() {
  std::map<int, std::set<std::uint32_t>> rows;
  for (const std::string& line : Lines("start_picture.txt")) {
    std::istringstream words(line);
    int row = 0;
    words >> row;
    for (std::string colour; words >> colour;)
      rows[row].insert(static_cast<std::uint32_t>(std::stoul(colour, nullptr, 16)));
  }
  return rows;
}

}  // namespace stored
