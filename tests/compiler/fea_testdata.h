#pragma once
// The feature-file cases of tests/data/third_party/fea and their glyph order,
// for the parser tests.
#include <gtest/gtest.h>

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

// The words of a list file of the cases. A missing or unreadable file fails
// the test that asked, naming it, and gives no words.
inline std::vector<std::string> words(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    ADD_FAILURE() << "the list of feature-file cases cannot be read: " << path;
    return {};
  }
  std::istringstream in(read(path));
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

inline std::vector<std::string> cases() { return words(folder() + "/cases.txt"); }
inline std::vector<std::string> glyph_order() { return words(folder() + "/glyph-order.txt"); }

}  // namespace fea_testdata
