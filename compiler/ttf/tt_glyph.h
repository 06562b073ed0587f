#pragma once
// Glyphs as TrueType stores them: quadratic contours of on- and off-curve
// points in whole units, or references to other glyphs.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/result.h"
#include "compiler/ttf/static_font.h"

namespace quillora::compiler {

struct TtPoint {
  int32_t x = 0, y = 0;
  bool on = true;
};

struct TtComponent {
  uint16_t glyph = 0;
  int32_t dx = 0, dy = 0;
  double xx = 1, xy = 0, yx = 0, yy = 1;
};

struct TtBox {
  int32_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  bool empty = true;
  void add(int32_t x, int32_t y);
  void add(const TtBox& b);
};

struct TtGlyph {
  std::string name;
  std::vector<uint32_t> unicodes;
  uint16_t advance = 0;
  uint16_t advance_height = 0;
  int32_t vertical_origin = 0;
  std::vector<std::vector<TtPoint>> contours;  // a simple glyph
  std::vector<TtComponent> components;         // a composite glyph
  TtBox box;           // of the glyph's outline, components resolved
  uint32_t points = 0; // resolved: for maxp
  uint32_t resolved_contours = 0;
  uint16_t depth = 0;  // component nesting depth
};

// Prepares every glyph of the input for TrueType: .notdef first, skipped
// glyphs left out, components kept or decomposed as the options say, cubic
// curves converted within one unit, outer contours clockwise. `on_order`, when
// given, is called on the calling thread with the final glyph order (source
// names) as soon as it is known, while the outlines are converted on helper
// threads: it may do long work of its own there (the layout tables).
Result<std::vector<TtGlyph>> prepare_tt_glyphs(
    const StaticFontInput& input, const BuildOptions& options,
    const std::function<void(const std::vector<std::string>&)>& on_order = nullptr);

}  // namespace quillora::compiler
