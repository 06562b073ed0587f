#pragma once
// The shared feature-file cases and their glyph order, for the parser tests.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fea_testdata {

inline std::string folder() { return std::string(QUILLORA_THIRD_PARTY_DATA) + "/fea"; }

inline std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::vector<std::string> words(const std::string& path) {
  std::istringstream in(read(path));
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

inline std::vector<std::string> cases() { return words(folder() + "/cases.txt"); }
inline std::vector<std::string> glyph_order() { return words(folder() + "/glyph-order.txt"); }

}  // namespace fea_testdata
