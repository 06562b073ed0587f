/*
 * Offsets the outlines of selected glyphs and then remaps their y coordinates, so that strokes
 * change weight while the baseline and the letter heights stay put. Zone heights are read once
 * before any glyph changes, since measuring afterwards would pick up the offset itself. The
 * glyph's category decides which heights are pinned.
 */
#include "core/rules/offset_zones.h"

#include <optional>
#include <utility>

#include "core/glyphdata/font_repertoire.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/rules/zones.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

struct References {
  double baseline = 0;
  std::optional<double> x, cap, ascender, figures;
};

// The x-height and cap height fall back to the master's values, and figures fall back to the cap
// height. The ascender has no fallback; when absent it is simply not pinned.
References references(const Font& font, std::string_view master_id) {
  const std::vector<AlignmentZone> zones = measure_zones(font, master_id);
  auto flat = [&](ZoneId id) -> std::optional<double> {
    for (const AlignmentZone& z : zones)
      if (z.name == zone_name(id)) return z.flat;
    return std::nullopt;
  };
  const Master* master = master_by_id(font, master_id);
  References r;
  r.baseline = flat(ZoneId::Baseline).value_or(0);
  r.x = flat(ZoneId::X);
  if (!r.x && master) r.x = master->x_height;
  r.cap = flat(ZoneId::Cap);
  if (!r.cap && master) r.cap = master->cap_height;
  r.ascender = flat(ZoneId::Ascender);
  r.figures = flat(ZoneId::Figures);
  if (!r.figures) r.figures = r.cap;
  return r;
}

bool decomposes(const Glyph& glyph) {
  if (glyph.unicodes.empty() || glyph.unicodes.front() > 0x10FFFF) return false;
  return unicode::canonical_decomposition(static_cast<char32_t>(glyph.unicodes.front())).size() >= 2;
}

std::vector<double> top_heights(const Glyph& glyph, const References& r) {
  std::vector<std::optional<double>> tops;
  switch (glyph_category(glyph)) {
    case GlyphCategory::Upper: tops = {r.cap}; break;
    case GlyphCategory::Figure: tops = {r.figures}; break;
    case GlyphCategory::Lower:
      // In a letter such as é, which decomposes into a base and a mark, the top belongs to the
      // accent. Only the x-height is pinned, and whatever lies above it shifts by the same amount.
      tops = decomposes(glyph) ? std::vector<std::optional<double>>{r.x} : std::vector<std::optional<double>>{r.x, r.ascender};
      break;
    default: break;
  }
  std::vector<double> out;
  for (const auto& t : tops)
    if (t) out.push_back(*t);
  return out;
}

// Interpolates between pinned heights and shifts rigidly outside them. With pairs (-10, 0) and
// (510, 500), 250 stays 250, 530 becomes 520 and -200 becomes -190. The map must be non-empty and
// strictly increasing, or the division could be by zero.
double remapped(double y, const std::vector<std::pair<double, double>>& map) {
  if (y <= map.front().first) return y + (map.front().second - map.front().first);
  if (y > map.back().first) return y + (map.back().second - map.back().first);
  std::size_t k = 1;
  while (map[k].first < y) ++k;
  const auto [f0, t0] = map[k - 1];
  const auto [f1, t1] = map[k];
  return t0 + (t1 - t0) * (y - f0) / (f1 - f0);
}

}  // namespace

std::size_t offset_keeping_zones(Font& font, std::string_view master_id, const std::vector<std::size_t>& glyphs,
                                 double dx, double dy, OffsetMode mode, bool round_joins) {
  const References refs = references(font, master_id);
  const double growth = mode == OffsetMode::Expand ? dy : mode == OffsetMode::Contract ? -dy : 0;
  std::size_t count = 0;
  for (const std::size_t index : glyphs) {
    if (index >= font.glyphs.size() || !font.glyphs[index]->layers.contains(master_id)) continue;
    const std::vector<double> tops = top_heights(*font.glyphs[index], refs);
    Layer& layer = edit_glyph(font, index).layers.find(master_id)->second;
    if (!offset_layer(layer, {}, dx, dy, mode, round_joins)) continue;
    ++count;
    if (growth == 0 || tops.empty()) continue;
    std::vector<std::pair<double, double>> map = {{refs.baseline - growth, refs.baseline}};
    for (const double h : tops) map.push_back({h + growth, h});
    bool increasing = true;
    // A strong contraction can make the pairs cross: with heights 0 and 500 and a dy of 300 they
    // start at 300 and 200. Such a glyph keeps its plain offset and still counts.
    for (std::size_t k = 1; k < map.size(); ++k)
      if (!(map[k].first > map[k - 1].first) || !(map[k].second > map[k - 1].second)) increasing = false;
    if (!increasing) continue;
    for (Contour& c : layer.contours)
      for (Node& n : c.nodes) n.y = remapped(n.y, map);
    round_layer_coordinates(layer);
  }
  return count;
}

}  // namespace quillora
