#pragma once
// Feature code whose lookups outgrow one subtable, for the tests of the
// splitting of class-pair, ligature and mark-to-base subtables.
#include <string>

namespace split_cases {

// 400 glyphs g0..g399; 100 × 100 classes of two glyphs, eight-byte values.
inline std::string class_pairs() {
  std::string text = "feature kern {\n";
  auto cls = [](int a) { return "[g" + std::to_string(a) + " g" + std::to_string(a + 1) + "]"; };
  for (int a = 0; a < 100; ++a)
    for (int b = 0; b < 100; ++b)
      text += "pos " + cls(2 * a) + " " + cls(200 + 2 * b) + " <1 2 " + std::to_string(-(a * 100 + b + 1)) + " 3>;\n";
  return text + "} kern;\n";
}

// 400 glyphs g0..g399: 30 three-glyph ligatures for each first glyph.
inline std::string ligatures() {
  auto g = [](int i) { return "g" + std::to_string(i % 400); };
  std::string text = "feature liga {\n";
  for (int a = 0; a < 400; ++a)
    for (int b = 0; b < 30; ++b) text += "sub " + g(a) + " " + g(b) + " " + g(a + b) + " by " + g(a * 7 + b) + ";\n";
  return text + "} liga;\n";
}

// Glyphs b0..b1099 and m0..m7: 1 100 bases, each with eight anchors all different.
inline std::string mark_bases() {
  std::string text;
  for (int c = 0; c < 8; ++c)
    text += "markClass m" + std::to_string(c) + " <anchor 0 " + std::to_string(c) + "> @C" + std::to_string(c) + ";\n";
  text += "feature mark {\n";
  for (int b = 0; b < 1100; ++b) {
    text += "pos base b" + std::to_string(b);
    for (int c = 0; c < 8; ++c)
      text += " <anchor " + std::to_string(b) + " " + std::to_string(c * 1000 + b) + "> mark @C" + std::to_string(c);
    text += ";\n";
  }
  return text + "} mark;\n";
}

}  // namespace split_cases
