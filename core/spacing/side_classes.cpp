/*
 * Measures one master's letters and figures, then respaces them in two passes over the same
 * layers. The first pass cuts the outlines with horizontal lines, records the outermost ink on
 * both sides and, for characters listed in the table, files the two bearings under keys such as
 * "lower stem". The lists shrink to medians, which the caller's values may replace, and the second
 * pass moves the recorded outlines to them. Accented letters borrow the classes of their base
 * letter but add no samples. Moving waits until measuring is finished, so no median depends on
 * glyph order.
 */
#include "core/spacing/side_classes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/common/float_order.h"
#include "core/glyphdata/glyph_names.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/outline/path.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

using S = SideClass;

// Flattening tolerance of the measured outlines, in font units.
constexpr double kFlatness = 0.25;

// These words form the second half of the value keys, so a change here also changes the keys that
// value_overrides has to use.
const char* class_word(SideClass c) {
  switch (c) {
    case S::Stem: return "stem";
    case S::Round: return "round";
    case S::Arm: return "arm";
    default: return "oblique";
  }
}

// The rows of the built-in table, grouped by class pair.
struct ClassLine {
  std::u32string_view chars;
  SideClass left;
  SideClass right;
};

constexpr ClassLine kClassLines[] = {
    {U"hilmnuHIMNU\u0131", S::Stem, S::Stem},  {U"bp\u00DFBDP", S::Stem, S::Round},
    {U"rEFL", S::Stem, S::Arm},                 {U"kKR", S::Stem, S::Oblique},
    {U"adgq", S::Round, S::Stem},               {U"oOQ0689", S::Round, S::Round},
    {U"ce\u00E6\u0153CG\u0152", S::Round, S::Arm}, {U"jJ1", S::Arm, S::Stem},
    {U"35", S::Arm, S::Round},                  {U"fstzSTZ2", S::Arm, S::Arm},
    {U"7", S::Arm, S::Oblique},                 {U"\u00C64", S::Oblique, S::Arm},
    {U"vwxyAVWXY", S::Oblique, S::Oblique},
};

std::vector<SideClassRow> default_rows() {
  std::vector<SideClassRow> all;
  for (const ClassLine& line : kClassLines)
    for (char32_t c : line.chars) all.push_back({static_cast<std::uint32_t>(c), line.left, line.right});
  return all;
}

struct Recorded {
  std::size_t index;
  double left, right;
  std::uint32_t ch;
  std::string kind;
};

}  // namespace

const std::vector<SideClassRow> DEFAULT_SIDE_CLASSES = default_rows();

// Results 0 to 3 equal the SideClass enumerators and may be cast to one; rule out 4 before
// casting.
int parse_side_class(std::string_view text) {
  std::u32string lowered;
  for (char32_t c : unicode::utf8_to_utf32(text)) lowered += unicode::to_lower(c);
  if (lowered == U"stem" || lowered == U"f\u00FBt" || lowered == U"fut") return 0;
  if (lowered == U"round" || lowered == U"rond") return 1;
  if (lowered == U"arm" || lowered == U"bras") return 2;
  if (lowered == U"oblique") return 3;
  return 4;
}

// Takes a copy because it sorts. The total order gives NaN a fixed place, which plain < does not,
// and std::sort needs a consistent order. Samples 40, 61, 44 and 50 give (44 + 50) / 2 = 47.
double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end(), float_total_order_less);
  const std::size_t n = samples.size();
  return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

std::vector<std::pair<std::string, double>> side_class_medians(std::map<std::string, std::vector<double>> samples) {
  std::vector<std::pair<std::string, double>> out;
  for (auto& entry : samples) out.emplace_back(entry.first, std::round(median(std::move(entry.second))));
  return out;
}

SideClassSpacing space_by_side_classes(Font& font, std::string_view master_id,
                                       const std::map<std::uint32_t, std::pair<SideClass, SideClass>>& class_overrides,
                                       const std::map<std::string, double>& value_overrides) {
  SideClassSpacing result;
  const Master* master = master_by_id(font, master_id);
  if (!master) return result;

  // Figures are measured up to the top of the glyph "one"; cap height stands in when that glyph,
  // its layer or a usable top is absent.
  double figure_height = master->cap_height;
  if (auto one = glyph_index(font, "one")) {
    const Glyph& g = *font.glyphs[*one];
    if (auto layer = g.layers.find(master_id); layer != g.layers.end())
      if (auto box = path_bounds(layer_outline_path(layer->second)); box && std::isfinite(box->y_max) && box->y_max > 1)
        figure_height = box->y_max;
  }

  std::map<std::uint32_t, std::pair<SideClass, SideClass>> table;
  for (const SideClassRow& row : DEFAULT_SIDE_CLASSES) table[row.code_point] = {row.left, row.right};
  // Overrides come second so that they win; one may also add a character that the built-in table
  // lacks, which then gives samples like a listed one.
  for (const auto& [cp, classes] : class_overrides) table[cp] = classes;

  std::map<std::string, std::vector<double>> samples;
  std::vector<Recorded> recorded;
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const Glyph& g = *font.glyphs[i];
    if (g.unicodes.empty() || !is_scalar_value(g.unicodes.front())) continue;
    const std::uint32_t cp = g.unicodes.front();
    std::uint32_t ch = cp;
    bool direct = table.contains(cp);
    if (!direct) {
      if (cp <= 127) continue;
      const std::u32string decomposed = unicode::canonical_decomposition(static_cast<char32_t>(cp));
      // A character that decomposes to itself has no base letter. U+00E9 passes as "e" plus an
      // accent, and the Kelvin sign passes as a lone "K".
      if (decomposed.size() < 2 && (decomposed.empty() || decomposed[0] == cp)) continue;
      ch = decomposed[0];
      if (!table.contains(ch)) continue;
    }
    auto layer_it = g.layers.find(master_id);
    if (layer_it == g.layers.end()) continue;
    const Layer& layer = layer_it->second;
    // Composites are skipped, since the second pass shifts contour nodes and anchors but no
    // components.
    if (layer.contours.empty() || !layer.components.empty()) continue;

    const char* kind = ch >= '0' && ch <= '9' ? "figures"
                       : (ch >= 'a' && ch <= 'z') || unicode::is_lowercase(static_cast<char32_t>(ch)) ? "lower"
                                                                                                      : "upper";
    const double h = kind[0] == 'f' ? figure_height : kind[0] == 'l' ? master->x_height : master->cap_height;
    // Scanning starts at y = 2, so a lower height would give no line; the negated test also turns
    // NaN away.
    if (!(h > 2)) continue;

    std::vector<geom::Polyline> kept;
    for (geom::Polyline& p : geom::flatten_path(layer_outline_path(layer), kFlatness)) {
      if (p.points.empty()) continue;
      double lo = p.points[0].y, hi = lo;
      for (Point q : p.points) lo = std::min(lo, q.y), hi = std::max(hi, q.y);
      // Drops accents and dots that would widen the ink. With h = 500, a dot from 600 to 700 fails
      // the first test (425) and a cedilla from -200 to 0 the second (25).
      if (lo < 0.85 * h && hi > 0.05 * h) kept.push_back(std::move(p));
    }
    double left = std::numeric_limits<double>::infinity(), right = -left;
    for (double y = 2; y < h; y += 4)
      for (const geom::Polyline& p : kept)
        for (std::size_t k = 0; k < p.points.size(); ++k) {
          const Point a = p.points[k], b = p.points[(k + 1) % p.points.size()];
          // A horizontal edge has both ends on the same side of y and is skipped, so the division
          // below has a nonzero divisor.
          if ((y >= a.y) == (y >= b.y)) continue;
          const double x = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
          left = std::min(left, x);
          right = std::max(right, x);
        }
    // Still at the starting infinities: no scan line met the outline.
    if (left > right) continue;
    recorded.push_back({i, left, right, ch, kind});
    if (direct) {
      const auto& [lc, rc] = table[ch];
      samples[std::string(kind) + " " + class_word(lc)].push_back(left);
      samples[std::string(kind) + " " + class_word(rc)].push_back(layer.width - right);
    }
  }

  for (auto& [key, value] : side_class_medians(std::move(samples))) {
    auto o = value_overrides.find(key);
    result.values[key] = o != value_overrides.end() ? o->second : value;
  }

  auto hundredths = [](double v) { return std::round(v * 100) / 100; };
  for (const Recorded& r : recorded) {
    const auto& [lc, rc] = table[r.ch];
    auto a = result.values.find(r.kind + " " + class_word(lc));
    auto b = result.values.find(r.kind + " " + class_word(rc));
    // An accented letter may need a class for which no listed letter was measured; it then keeps
    // its spacing.
    if (a == result.values.end() || b == result.values.end()) continue;
    const double d = a->second - r.left;
    Layer& layer = edit_glyph(font, r.index).layers.find(master_id)->second;
    for (Contour& c : layer.contours)
      for (Node& n : c.nodes) n.x = hundredths(n.x + d);
    for (Anchor& an : layer.anchors) an.x = hundredths(an.x + d);
    // Ink from 50 to 540 with values 45 and 55 moves by -5 and gets the width 490 + 45 + 55 = 590.
    layer.width = std::round(r.right - r.left + a->second + b->second);
    ++result.spaced;
  }
  return result;
}

}  // namespace quillora
