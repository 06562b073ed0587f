#pragma once
// A small font for the card tests: one glyph per character, its id the code
// point, 1000 units per em, ascender 800 and descender -200. Characters of
// `missing` map to .notdef, those of `blank` to an empty glyph; every other
// one is a 500-unit box (the space 250 wide, figures at `figure_advance`).
// Each sequence of `ligatures` shapes to one glyph.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "binary/loaded_font.h"
#include "binary/shaping.h"
#include "poster/text_frame_layout.h"
#include "specimen/card_context.h"
#include "unicode/unicode.h"

namespace quillora::card_test {

struct FakeFontSetup {
  std::u32string missing;
  std::u32string blank;
  std::vector<std::string> ligatures;
  double figure_advance = 500;
  bool draws_only_ascii = false;  // everything from U+0080 on is missing
};

struct FakeFont {
  FakeFontSetup setup;
  std::shared_ptr<int> shape_calls = std::make_shared<int>(0);
  LayoutFont ops;
};

inline FakeFont fake_font(FakeFontSetup setup = {}) {
  FakeFont out{setup, std::make_shared<int>(0), glyphless_font()};
  auto calls = out.shape_calls;
  auto missing = [setup](char32_t c) {
    return setup.missing.find(c) != std::u32string::npos || (setup.draws_only_ascii && c >= 0x80);
  };
  out.ops.shape_run = [setup, calls, missing](std::string_view text, const std::vector<FeatureSetting>&,
                                             const std::vector<AxisSetting>&) {
    ++*calls;
    std::vector<ShapedGlyph> glyphs;
    for (std::size_t i = 0; i < text.size();) {
      bool joined = false;
      for (const std::string& lig : setup.ligatures)
        if (text.substr(i, lig.size()) == lig) {
          glyphs.push_back({0xE000, std::uint32_t(i), 800, 0, 0});
          i += lig.size();
          joined = true;
          break;
        }
      if (joined) continue;
      const std::size_t at = i;
      const char32_t c = unicode::next_utf8_char(text, i);
      const double advance = c == U' ' ? 250 : (c >= U'0' && c <= U'9') ? setup.figure_advance : 500;
      glyphs.push_back({missing(c) ? 0u : std::uint32_t(c), std::uint32_t(at), advance, 0, 0});
    }
    return glyphs;
  };
  out.ops.glyph_path = [setup](std::uint32_t id, const std::vector<AxisSetting>&) {
    Path p;
    if (id == 0 || unicode::is_white_space(char32_t(id)) || setup.blank.find(char32_t(id)) != std::u32string::npos)
      return p;
    p.move_to({50, 0});
    p.line_to({450, 0});
    p.line_to({450, 700});
    p.close();
    return p;
  };
  // The generic body, so the tests see the same rules as a loaded font.
  out.ops.supports_char = nullptr;
  return out;
}

inline std::vector<TextFrame> frames_of(const Poster& page) {
  std::vector<TextFrame> out;
  for (const PosterItem& item : page.items)
    if (const auto* frame = std::get_if<TextFrame>(&item)) out.push_back(*frame);
  return out;
}

inline std::u32string range(char32_t from, char32_t to) {
  std::u32string out;
  for (char32_t c = from; c <= to; ++c) out += c;
  return out;
}

inline const char* kDejaVuPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline std::shared_ptr<const LoadedFont> dejavu_font() {
  std::ifstream in(kDejaVuPath, std::ios::binary);
  if (!in) return nullptr;
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto font = load_binary_font(std::move(bytes));
  if (!font) return nullptr;
  return std::make_shared<const LoadedFont>(std::move(font).value());
}

}  // namespace quillora::card_test
