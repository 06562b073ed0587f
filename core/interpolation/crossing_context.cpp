/*
 * Measures how the second font relates to the first in size, lean and width, and pairs their
 * glyphs by code point or name. crossing_context fills its fields in an order that matters: the
 * width ratio needs the scale and the code point map, and the proportion transform needs the ratio
 * and both slants. The context points into the two fonts and their masters, so both must outlive
 * it and stay unchanged.
 */
#include "core/interpolation/crossing_context.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

// No code point between the ASCII letters and 0xA9 is a letter, so the Unicode lookup is needed
// only above that.
bool is_letter(std::uint32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return c > 0xA9 && unicode::is_alphabetic(static_cast<char32_t>(c));
}

const Layer* layer_of(const Glyph& glyph, std::string_view key) {
  auto it = glyph.layers.find(key);
  return it == glyph.layers.end() ? nullptr : &it->second;
}

std::optional<std::size_t> index_in_b(const CrossContext& context, std::uint32_t code_point) {
  auto it = context.b_by_unicode.find(code_point);
  if (it == context.b_by_unicode.end()) return std::nullopt;
  return it->second;
}

double width_ratio_of(const CrossContext& context) {
  double sum_a = 0, sum_b = 0;
  for (const GlyphHandle& g : context.a->glyphs) {
    if (!g->export_) continue;
    const std::optional<std::string> other = counterpart_name(context, g->name);
    if (!other) continue;
    const Layer* la = layer_of(*g, context.master_a->id);
    if (!la) continue;
    const double wa = la->width;
    // A counterpart without a layer in B's master counts as equally wide and pulls the ratio
    // towards 1: widths 500 and 600 against a scaled 550 and a missing layer give 1150 / 1100,
    // about 1.05.
    double wb = wa;
    if (const Glyph* gb = glyph_by_name(*context.b, *other))
      if (const Layer* lb = layer_of(*gb, context.master_b->id)) wb = context.scale * lb->width;
    sum_a += wa;
    sum_b += wb;
  }
  return sum_a > 0 && sum_b > 0 ? sum_b / sum_a : 1;
}

}  // namespace

double cap_height_of(const Font& font, std::string_view master_id) {
  if (auto index = glyph_index_by_unicode(font, 'H')) {
    const Path outline = glyph_outline(font, font.glyphs[*index]->name, master_id);
    // The height runs from the bottom of the box to its top, so an H that does not stand on the
    // baseline is still measured right.
    if (auto box = path_bounds(outline)) return box->y_max - box->y_min;
  }
  return 0.7 * font.info.upm;
}

double font_slant(const Font& font, const Master& master) {
  std::vector<std::pair<double, double>> leans;  // value, weight
  for (const GlyphHandle& g : font.glyphs) {
    if (std::none_of(g->unicodes.begin(), g->unicodes.end(), is_letter)) continue;
    const Layer* layer = layer_of(*g, master.id);
    if (!layer) continue;
    // The box includes the components, while the segments below come from the layer's own
    // contours.
    const std::optional<Rect> box = decomposed_bounds(font, *layer, master.id);
    if (!box) continue;
    const double height = box->y_max - box->y_min;
    for (const Contour& c : layer->contours)
      for (const Segment& s : contour_segments(c)) {
        if (s.kind != SegmentKind::Line) continue;
        const double dy = s.p1.y - s.start.y, dx = s.p1.x - s.start.x;
        // In a letter 700 high a line must rise or fall by more than 280 to count. The strict
        // comparison also drops horizontal lines, so the division below never has a zero divisor.
        if (!(std::abs(dy) > 0.4 * height)) continue;
        // Drawing direction does not matter, since both signs flip together. The limit of 0.6,
        // about 31 degrees, keeps out flatter diagonals.
        const double lean = dx / dy;
        if (std::abs(lean) < 0.6) leans.emplace_back(lean, std::abs(dy));
      }
  }
  if (leans.empty()) return std::tan(master.italic_angle * std::numbers::pi / 180);
  std::sort(leans.begin(), leans.end(),
            [](const auto& x, const auto& y) { return x.first < y.first; });
  // Each lean weighs as much as its line is high. Leans 0, 0.2 and 0.5 with weights 700, 700 and
  // 300 have a half total of 850, which the running sum passes at 0.2.
  double total = 0;
  for (const auto& lean : leans) total += lean.second;
  double running = 0, slant = leans.back().first;
  for (const auto& lean : leans) {
    running += lean.second;
    if (running >= total / 2) {
      slant = lean.first;
      break;
    }
  }
  // A lean below 0.01, or 7 units over a height of 700, counts as upright.
  return std::abs(slant) < 0.01 ? 0 : slant;
}

CrossContext crossing_context(const Font& a, const Font& b) {
  CrossContext context;
  context.a = &a;
  context.b = &b;
  context.master_a = &default_location_master(a);
  context.master_b = &default_location_master(b);
  for (std::size_t i = 0; i < b.glyphs.size(); ++i)
    for (std::uint32_t c : b.glyphs[i]->unicodes) context.b_by_unicode.try_emplace(c, i);
  // The floor of 1 avoids dividing by zero when H is flat; cap heights of 700 and 500 give 1.4.
  context.scale = cap_height_of(a, context.master_a->id) /
                  std::max(cap_height_of(b, context.master_b->id), 1.0);
  context.slant_a = font_slant(a, *context.master_a);
  context.slant_b = font_slant(b, *context.master_b);
  context.width_ratio = width_ratio_of(context);
  // With a ratio of 1.1 and slants 0 and 0.2, the point (100, 500) moves to x = 110 + 100 = 210
  // and keeps its height.
  context.proportion = Affine{context.width_ratio, 0, context.slant_b - context.slant_a, 1, 0, 0};
  return context;
}

std::optional<std::string> counterpart_name(const CrossContext& context,
                                            std::string_view glyph_in_a) {
  const Glyph* glyph = glyph_by_name(*context.a, glyph_in_a);
  if (!glyph) return std::nullopt;
  for (std::uint32_t c : glyph->unicodes)
    if (auto index = index_in_b(context, c)) return context.b->glyphs[*index]->name;
  // Reached when B carries none of the glyph's code points, which includes glyphs that have none.
  if (const Glyph* same = glyph_by_name(*context.b, glyph_in_a)) return same->name;
  return std::nullopt;
}

}  // namespace quillora
