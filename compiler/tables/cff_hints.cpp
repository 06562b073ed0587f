// Hint values measured on outlines. Only straight edges make stems: curves
// are not measured.
#include "compiler/tables/cff.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillora::compiler {
namespace {

using Point = ufo::PathPoint;

struct Edge {
  Point a, b;
};

constexpr double kMinEdge = 12;
constexpr double kMinStem = 8;
constexpr double kMaxStem = 300;

std::vector<Edge> straight_edges(const CffPath& path) {
  std::vector<Edge> edges;
  Point start, current;
  for (const auto& e : path) {
    switch (e.verb) {
      case ufo::PathVerb::Move: start = current = e.pts[0]; break;
      case ufo::PathVerb::Line:
        edges.push_back({current, e.pts[0]});
        current = e.pts[0];
        break;
      case ufo::PathVerb::Quad: current = e.pts[1]; break;
      case ufo::PathVerb::Cubic: current = e.pts[2]; break;
      case ufo::PathVerb::Close:
        if (std::hypot(current.x - start.x, current.y - start.y) > 0.5) edges.push_back({current, start});
        current = start;
        break;
    }
  }
  return edges;
}

// Stems between edges along one axis: `along` reads the coordinate along the
// edges, `across` the one between them. `lower` picks the edges a stem starts
// from, `upper` its partners.
template <class Along, class Across, class Lower, class Upper>
std::vector<Stem> pair_edges(const std::vector<Edge>& edges, Along along, Across across, Lower lower, Upper upper) {
  std::vector<Stem> stems;
  auto length = [&](const Edge& e) { return std::abs(along(e.b) - along(e.a)); };
  auto straight = [&](const Edge& e) { return std::abs(across(e.b) - across(e.a)) < 1 && length(e) >= kMinEdge; };
  for (const Edge& p : edges) {
    if (!straight(p) || !lower(p)) continue;
    std::optional<double> best;
    for (const Edge& q : edges) {
      if (!straight(q) || !upper(q)) continue;
      const double d = across(q.a) - across(p.a);
      if (d < kMinStem || d > kMaxStem) continue;
      const double overlap = std::min(std::max(along(p.a), along(p.b)), std::max(along(q.a), along(q.b))) -
                             std::max(std::min(along(p.a), along(p.b)), std::min(along(q.a), along(q.b)));
      if (std::max(overlap, 0.0) / std::max(std::min(length(p), length(q)), 1.0) < 0.5) continue;
      if (!best || d < *best) best = d;
    }
    if (best) stems.push_back({round_to_i32(across(p.a)), round_to_i32(*best)});
  }
  std::sort(stems.begin(), stems.end(),
            [](const Stem& a, const Stem& b) { return a.position != b.position ? a.position < b.position : a.width < b.width; });
  std::vector<Stem> kept;
  for (const Stem& s : stems) {
    if (!kept.empty() && std::abs(std::int64_t{s.position} - kept.back().position) <= 2 &&
        std::abs(std::int64_t{s.width} - kept.back().width) <= 2)
      continue;
    kept.push_back(s);
  }
  if (kept.size() > kMaxGlyphStems) kept.resize(kMaxGlyphStems);
  return kept;
}

void count_widths(const std::vector<Stem>& stems, std::map<std::int32_t, std::size_t>& counts) {
  for (const Stem& s : stems) ++counts[s.width];
}

// Entries by count, highest first, the smaller width first among equal counts.
std::vector<std::pair<std::int32_t, std::size_t>> by_frequency(const std::map<std::int32_t, std::size_t>& counts) {
  std::vector<std::pair<std::int32_t, std::size_t>> entries(counts.begin(), counts.end());
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return entries;
}

}  // namespace

std::int32_t round_to_i32(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  if (r <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (r >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

GlyphStems glyph_stems(const CffPath& input, const OverlapMerger& merge) {
  std::optional<CffPath> merged = merge ? merge(input) : std::nullopt;
  const auto edges = straight_edges(merged ? *merged : input);
  auto x = [](Point p) { return p.x; };
  auto y = [](Point p) { return p.y; };
  GlyphStems out;
  // Outer contours run counter-clockwise: a bar's lower edge runs towards +x,
  // a stem's left edge runs down.
  out.horizontal = pair_edges(edges, x, y, [](const Edge& e) { return e.a.x < e.b.x; },
                              [](const Edge& e) { return e.a.x > e.b.x; });
  out.vertical = pair_edges(edges, y, x, [](const Edge& e) { return e.a.y > e.b.y; },
                            [](const Edge& e) { return e.a.y < e.b.y; });
  return out;
}

GlyphStems stems_of(const CffGlyph& glyph, const OverlapMerger& merge) {
  return glyph.stems ? *glyph.stems : glyph_stems(glyph.path, merge);
}

std::vector<std::int32_t> stem_snap_widths(const std::map<std::int32_t, std::size_t>& counts) {
  std::vector<std::int32_t> widths;
  for (const auto& [w, n] : by_frequency(counts)) {
    if (widths.size() == 12) break;
    widths.push_back(w);
  }
  std::sort(widths.begin(), widths.end());
  return widths;
}

namespace {

// Pairs of stated numbers as zones, rounded; a last number without its pair is passed over.
std::vector<Zone> stated_zones(const std::vector<double>& values) {
  std::vector<Zone> zones;
  for (std::size_t i = 0; i + 1 < values.size(); i += 2) zones.push_back({round_to_i32(values[i]), round_to_i32(values[i + 1])});
  return zones;
}

// The first twelve stated widths in increasing order, as the Private DICT
// must hold its snap lists.
std::vector<std::int32_t> stated_widths(const std::vector<double>& values) {
  std::vector<std::int32_t> widths;
  for (double v : values) widths.push_back(round_to_i32(v));
  if (widths.size() > 12) widths.resize(12);
  std::sort(widths.begin(), widths.end());
  return widths;
}

// Zones from the master's metrics, each as tall as the overshoot of "o" below
// the baseline (10 when unknown).
void measured_zones(const ZoneMetrics& master, CffHints& hints) {
  std::int32_t e = 10;
  if (master.overshoot_bottom) {
    const double u = -*master.overshoot_bottom;
    if (u > 0 && u < 60) e = round_to_i32(u);
  }
  hints.blue_values.push_back({-e, 0});
  auto add_zone = [&](double metric, bool first_above_overshoot) {
    const std::int32_t v = round_to_i32(metric);
    const std::int64_t floor = first_above_overshoot ? e : std::int64_t{hints.blue_values.back().top} + e;
    if (v > 0 && v > floor) hints.blue_values.push_back({v, v + e});
  };
  add_zone(master.x_height, true);
  add_zone(master.cap_height, false);
  add_zone(master.ascender, false);
  const std::int32_t d = round_to_i32(master.descender);
  if (d < 0) hints.other_blues.push_back({d - e, d});
}

// The standard widths and snap lists from the stems of the glyphs.
void measured_stems(const std::vector<CffGlyph>& glyphs, CffHints& hints, const OverlapMerger& merge) {
  std::map<std::int32_t, std::size_t> h_counts, v_counts;
  for (const auto& g : glyphs) {
    const GlyphStems stems = stems_of(g, merge);
    count_widths(stems.horizontal, h_counts);
    count_widths(stems.vertical, v_counts);
  }
  if (!h_counts.empty()) hints.std_hw = by_frequency(h_counts).front().first;
  if (!v_counts.empty()) hints.std_vw = by_frequency(v_counts).front().first;
  hints.stem_snap_h = stem_snap_widths(h_counts);
  hints.stem_snap_v = stem_snap_widths(v_counts);
}

}  // namespace

CffHints cff_private_values(const ZoneMetrics& metrics, const std::vector<CffGlyph>& glyphs, const StatedHints& stated,
                            const OverlapMerger& merge) {
  CffHints hints;
  hints.blue_scale = stated.blue_scale;
  hints.blue_shift = stated.blue_shift;
  hints.blue_fuzz = stated.blue_fuzz;
  hints.force_bold = stated.force_bold.value_or(false);
  if (stated.blue_values || stated.other_blues || stated.family_blues || stated.family_other_blues) {
    hints.blue_values = stated_zones(stated.blue_values.value_or(std::vector<double>{}));
    hints.other_blues = stated_zones(stated.other_blues.value_or(std::vector<double>{}));
    hints.family_blues = stated_zones(stated.family_blues.value_or(std::vector<double>{}));
    hints.family_other_blues = stated_zones(stated.family_other_blues.value_or(std::vector<double>{}));
    // Stated zones without their scale: the scale that keeps the tallest zone
    // (of the font's own, not the family's) below one pixel's overshoot
    // suppression, and no fuzz, as the open tool chain writes them.
    std::int64_t tallest = 0;
    for (const auto* zones : {&hints.blue_values, &hints.other_blues})
      for (const Zone& z : *zones) tallest = std::max<std::int64_t>(tallest, std::int64_t{z.top} - z.bottom);
    if (!hints.blue_scale && tallest > 0) hints.blue_scale = 3.0 / (4.0 * static_cast<double>(tallest));
    if (!hints.blue_fuzz) hints.blue_fuzz = 0;
  } else {
    measured_zones(metrics, hints);
  }
  measured_stems(glyphs, hints, merge);
  // The standard widths are the first stated, the main stems of the source.
  if (stated.stem_snap_h && !stated.stem_snap_h->empty()) {
    hints.stem_snap_h = stated_widths(*stated.stem_snap_h);
    hints.std_hw = round_to_i32(stated.stem_snap_h->front());
  }
  if (stated.stem_snap_v && !stated.stem_snap_v->empty()) {
    hints.stem_snap_v = stated_widths(*stated.stem_snap_v);
    hints.std_vw = round_to_i32(stated.stem_snap_v->front());
  }
  return hints;
}

}  // namespace quillora::compiler
