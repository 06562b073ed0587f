#pragma once
// Fonts made of code points only, and a shaper that gives every character of
// the font one glyph, so the preview layouts can be checked without a
// compiled font.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/binary/shaping.h"
#include "core/bidi/bidi.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/unicode/unicode.h"

namespace quillora::testing_preview {

inline Font font_of(std::u32string_view code_points, bool exported = true) {
  Font font;
  for (char32_t c : code_points) {
    Glyph g;
    g.name = "u" + std::to_string(uint32_t(c));
    g.unicodes = {uint32_t(c)};
    g.export_ = exported;
    font.glyphs.push_back(std::move(g));
  }
  return font;
}

inline std::u32string code_range(char32_t low, char32_t high) {
  std::u32string out;
  for (char32_t c = low; c <= high; ++c) out += c;
  return out;
}

// Glyph id = code point when the font maps it, else 0; every advance
// `advance` units; clusters are byte offsets. A run whose first strong
// character is right to left comes out in visual order, as an engine gives it.
struct FakeShaper {
  const Font* font = nullptr;
  double advance = 500;
  int calls = 0;

  std::vector<ShapedGlyph> operator()(std::string_view text) {
    ++calls;
    const CodePointIndex index(*font);
    std::vector<ShapedGlyph> out;
    bool rtl = false, decided = false;
    for (size_t i = 0; i < text.size();) {
      const size_t at = i;
      const char32_t c = unicode::next_utf8_char(text, i);
      const BidiClass b = bidi_class(uint32_t(c));
      if (!decided && (b == BidiClass::L || b == BidiClass::R || b == BidiClass::AL)) {
        rtl = b != BidiClass::L;
        decided = true;
      }
      out.push_back({index.find(uint32_t(c)) ? uint32_t(c) : 0u, uint32_t(at), advance, 0, 0});
    }
    if (rtl) std::reverse(out.begin(), out.end());
    return out;
  }
};

}  // namespace quillora::testing_preview
