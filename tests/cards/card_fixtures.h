#pragma once
// A small font for the card tests: one glyph per character, its id the code
// point, 1000 units per em, ascender 800 and descender -200. Characters of
// `missing` map to .notdef, those of `blank` to an empty glyph; every other
// one is a 500-unit box (the space 250 wide, figures at `figure_advance`).
// Each sequence of `ligatures` shapes to one glyph.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "core/binary/loaded_font.h"
#include "core/binary/shaping.h"
#include "core/poster/text_frame_layout.h"
#include "core/specimen/card_context.h"
#include "core/unicode/unicode.h"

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

// The lines the card back breaks the words into, each word measured in the
// font at the size.
inline std::vector<WrappedLine> wrapped_lines(const CardContext& context, const std::vector<std::string>& words,
                                              double size, double width) {
  return wrap_widths_upto(
             [&](std::size_t j) -> std::optional<double> {
               if (j >= words.size()) return std::nullopt;
               return text_width_mm(context, Face::Font, words[j], size);
             },
             text_width_mm(context, Face::Font, " ", size), width, words.size() + 1)
      .lines;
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
  auto font = load_binary_font(std::move(bytes), Lang::Fr);
  if (!font) return nullptr;
  return std::make_shared<const LoadedFont>(std::move(font).value());
}

// Facts of a small family "Alpha Bold" for the card pages.
inline CardFacts alpha_facts(bool english = true) {
  CardFacts facts;
  facts.family = "Alpha";
  facts.style = "Bold";
  facts.master_id = "m01";
  facts.version = "1.005";
  facts.glyph_count = 412;
  facts.units_per_em = 1000;
  facts.cap_height = 700;
  facts.english = english ? 1 : 0;
  return facts;
}

// A card context over the font with the facts and scale.
inline CardContext card_context_for(const LayoutFont& font, CardFacts facts, double scale = 1) {
  CardContext context = new_card_font(font, facts.location);
  context.facts = std::move(facts);
  context.scale = scale;
  return context;
}

// No item of the page has a size or position that is not a finite number,
// nor a negative width or height.
inline void expect_finite_items(const Poster& page) {
  for (const PosterItem& item : page.items)
    std::visit(
        [&](const auto& it) {
          EXPECT_TRUE(std::isfinite(it.x) && std::isfinite(it.y) && std::isfinite(it.w) && std::isfinite(it.h))
              << page.name;
          EXPECT_GE(it.w, 0) << page.name;
          EXPECT_GE(it.h, 0) << page.name;
        },
        item);
}

// One line per item: kind, face, position and size rounded to 0.01 mm, type
// size and leading to 0.001 pt, alignment, tracking and the text.
inline std::string item_list(const Poster& page) {
  std::string out;
  for (const PosterItem& item : page.items) {
    if (const auto* f = std::get_if<TextFrame>(&item)) {
      std::string text = f->text;
      for (char& c : text)
        if (c == '\n') c = '|';
      out += fmt::format("T {} {:.2f} {:.2f} {:.2f} {:.2f} {:.3f} {:.3f} {} {} {}\n", int(f->face), f->x, f->y, f->w,
                         f->h, f->size, f->leading, int(f->align), f->tracking, text);
    } else {
      const auto& s = std::get<ShapeItem>(item);
      out += fmt::format("S {} {:.2f} {:.2f} {:.2f} {:.2f} {:.2f}\n", int(s.kind), s.x, s.y, s.w, s.h, s.stroke_width);
    }
  }
  return out;
}

// The item list of a page against the file under tests/data/cards, which
// QUILLORA_WRITE_GOLDEN rewrites.
inline void expect_golden_items(const Poster& page, const std::string& name) {
  const std::string actual = item_list(page);
  const std::string path = std::string(QUILLORA_TEST_DATA) + "/cards/" + name;
  std::ifstream in(path);
  const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (std::getenv("QUILLORA_WRITE_GOLDEN")) std::ofstream(path) << actual;
  EXPECT_EQ(actual, expected) << name;
}

}  // namespace quillora::card_test
