/*
 * Reduces each known letter or figure to the heights of its flat edges and round extremes, takes
 * medians of those heights as zones, and compares the same heights with the zones again to list
 * deviations. collect_zone_samples feeds zones_from_samples, and both that function and
 * check_zones go through zone_candidates, so an edge is judged by the same windows when it is
 * measured and when it is checked. Samples stay in normalised units; zones and deviations are
 * divided by the scale back to font units. The font is only read.
 */
#include "core/rules/zones.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/model/outline.h"
#include "core/redraw/contour_redraw.h"
#include "core/spacing/side_classes.h"

namespace quillora {

namespace {

// Indexed by the value of ZoneId, so the order must follow the enumerators.
constexpr std::array<std::string_view, kZoneCount> kZoneNames = {"baseline", "x",         "cap",
                                                                 "ascender", "descender", "figures"};
constexpr std::array<std::string_view, 10> kFigureNames = {"zero", "one", "two",   "three", "four",
                                                           "five", "six", "seven", "eight", "nine"};
// In normalised units: contours are scaled before they are cut into segments.
constexpr double kZoneRedrawTolerance = 4.5;

// Decides which role of a glyph a zone uses, and whether its highest or lowest candidate counts.
bool top_mode(ZoneId zone) { return zone != ZoneId::Baseline && zone != ZoneId::Descender; }

}  // namespace

std::string_view zone_name(ZoneId zone) { return kZoneNames[static_cast<std::size_t>(zone)]; }

// The filter for measuring and checking alike: a name that gets no role is never sampled. For
// example "p" gives X at the top and Descender at the bottom.
std::optional<ZoneRole> zone_role(std::string_view name) {
  if (std::find(kFigureNames.begin(), kFigureNames.end(), name) != kFigureNames.end())
    return ZoneRole{ZoneId::Figures, ZoneId::Baseline};
  if (name.size() != 1) return std::nullopt;
  const char c = name[0];
  if (std::string_view("acemnorsuvwxz").find(c) != std::string_view::npos) return ZoneRole{ZoneId::X, ZoneId::Baseline};
  if (std::string_view("gpqy").find(c) != std::string_view::npos) return ZoneRole{ZoneId::X, ZoneId::Descender};
  if (std::string_view("bdhkl").find(c) != std::string_view::npos) return ZoneRole{ZoneId::Ascender, ZoneId::Baseline};
  if (c >= 'A' && c <= 'Z' && c != 'Q') return ZoneRole{ZoneId::Cap, ZoneId::Baseline};
  return std::nullopt;
}

double font_em(const Font& font) { return font.info.upm == 0 ? 1.0 : double(font.info.upm); }
double zone_scale(const Font& font) { return 1000.0 / font_em(font); }

std::vector<ZoneSample> collect_zone_samples(const std::vector<GlyphHandle>& glyphs, std::string_view master_id,
                                             double scale) {
  std::vector<ZoneSample> out;
  for (const GlyphHandle& handle : glyphs) {
    const Glyph& glyph = *handle;
    if (!zone_role(glyph.name)) continue;
    const auto layer_it = glyph.layers.find(master_id);
    if (layer_it == glyph.layers.end()) continue;
    const Layer& layer = layer_it->second;
    const auto box = path_bounds(layer_outline_path(layer));
    if (!box) continue;
    ZoneSample sample;
    sample.glyph = glyph.name;
    sample.top = scale * box->y_max;
    sample.bottom = scale * box->y_min;
    for (const Contour& contour : layer.contours) {
      if (!contour.closed) continue;
      // Scales a copy, so the font keeps its coordinates and the fixed limits below mean the same
      // at any em.
      Contour scaled = contour;
      for (Node& n : scaled.nodes) {
        n.x *= scale;
        n.y *= scale;
      }
      const auto segments = redraw_segments(scaled, kZoneRedrawTolerance);
      if (!segments) continue;
      for (std::size_t i = 0; i < segments->size(); ++i) {
        const RedrawSegment& a = (*segments)[i];
        // The segment after the last is the first, so a join at the contour's start point is
        // tested too.
        const RedrawSegment& b = (*segments)[(i + 1) % segments->size()];
        const double run = std::abs(a.p3.x - a.p0.x);
        // A flat is a line longer than 15 units that rises at most 8 % of its run: over 100 units,
        // up to 8. Its height is the middle of the two ends.
        if (a.line && run > 15 && std::abs(a.p3.y - a.p0.y) <= 0.08 * run) sample.flats.push_back((a.p0.y + a.p3.y) / 2);
        // A round is a join of two curves whose handles are both level within 0.5, longer than 20
        // and heading the same way in x, so the outline runs on through the point instead of
        // turning back.
        if (!a.line && !b.line && std::abs(a.p3.y - a.p2.y) < 0.5 && std::abs(b.p1.y - b.p0.y) < 0.5 &&
            std::abs(a.p3.x - a.p2.x) > 20 && std::abs(b.p1.x - b.p0.x) > 20 &&
            (a.p3.x - a.p2.x) * (b.p1.x - b.p0.x) > 0)
          sample.rounds.push_back(a.p3.y);
      }
    }
    out.push_back(std::move(sample));
  }
  return out;
}

std::vector<double> zone_candidates(ZoneId zone, const ZoneSample& sample, ZoneEdge edge) {
  std::vector<double> out;
  const bool rounds = edge == ZoneEdge::Round;
  for (double h : rounds ? sample.rounds : sample.flats) {
    bool keep = false;
    // Baseline windows are fixed, and reach lower for rounds because their overshoot goes below
    // zero. The other zones are looked for within 24 units of the glyph's own top or bottom, and a
    // descender must also reach below -100.
    switch (zone) {
      case ZoneId::Baseline: keep = rounds ? (h >= -40 && h <= 20) : std::abs(h) <= 20; break;
      case ZoneId::Descender: keep = sample.bottom < -100 && std::abs(h - sample.bottom) <= 24; break;
      default: keep = std::abs(h - sample.top) <= 24; break;
    }
    if (keep) out.push_back(h);
  }
  return out;
}

std::vector<AlignmentZone> zones_from_samples(const std::vector<ZoneSample>& samples, double scale) {
  std::vector<AlignmentZone> out;
  for (std::size_t z = 0; z < kZoneCount; ++z) {
    const auto zone = static_cast<ZoneId>(z);
    const bool top = top_mode(zone);
    std::vector<double> flat_values, round_values;
    for (const ZoneSample& sample : samples) {
      const auto role = zone_role(sample.glyph);
      if (!role || (top ? role->top : role->bottom) != zone) continue;
      for (const ZoneEdge edge : {ZoneEdge::Flat, ZoneEdge::Round}) {
        std::vector<double>* values = edge == ZoneEdge::Flat ? &flat_values : &round_values;
        const std::vector<double> c = zone_candidates(zone, sample, edge);
        // One value per glyph, its outermost candidate, so a glyph with many edges weighs no more
        // than the others in the median, and the list sizes are counts of glyphs.
        if (!c.empty()) values->push_back(top ? *std::max_element(c.begin(), c.end()) : *std::min_element(c.begin(), c.end()));
      }
    }
    if (flat_values.empty() && round_values.empty()) continue;
    // A missing side is derived from the other by 8 units, outward from the letter. Cap rounds
    // with a median of 710 and no flats give a flat of 702; baseline flats at 0 without rounds
    // give a round of -8.
    const double overshoot = top ? 8 : -8;
    const double flat = flat_values.empty() ? median(round_values) - overshoot : median(flat_values);
    const double round = round_values.empty() ? flat + overshoot : median(round_values);
    AlignmentZone result{zone_name(zone), flat, round, flat_values.size(), round_values.size()};
    // Done after the round height is derived, so pulling the flat baseline to 0 leaves the round
    // where it was.
    if (zone == ZoneId::Baseline && std::abs(result.flat) <= 3) result.flat = 0;
    // Back to font units: at 2048 per em, a normalised 500 becomes 1024.
    result.flat = std::round(result.flat / scale);
    result.round = std::round(result.round / scale);
    out.push_back(result);
  }
  return out;
}

std::vector<AlignmentZone> measure_zones(const Font& font, std::string_view master_id) {
  const double s = zone_scale(font);
  return zones_from_samples(collect_zone_samples(font.glyphs, master_id, s), s);
}

ZoneCheck check_zones(const Font& font, std::string_view master_id, double tolerance) {
  const double s = zone_scale(font);
  const std::vector<ZoneSample> samples = collect_zone_samples(font.glyphs, master_id, s);
  ZoneCheck check;
  check.measured_zones = zones_from_samples(samples, s);
  // In font units, like the tolerance; at least 4, so a strict tolerance does not hide a common
  // shift.
  const double pair_tolerance = std::max(tolerance, 4.0);
  auto find_zone = [&](ZoneId id) -> const AlignmentZone* {
    for (const AlignmentZone& z : check.measured_zones)
      if (z.name == zone_name(id)) return &z;
    return nullptr;
  };
  for (const ZoneSample& sample : samples) {
    const auto role = zone_role(sample.glyph);
    const std::size_t first_row = check.deviations.size();
    std::optional<double> deviation[2];  // top, bottom
    // The role is present without a test because collect_zone_samples drops names that have none.
    const ZoneId ids[2] = {role->top, role->bottom};
    for (int side = 0; side < 2; ++side) {
      const AlignmentZone* zone = find_zone(ids[side]);
      if (!zone) continue;
      struct Edge {
        ZoneEdge kind;
        std::size_t count;
        double expected;
        std::string_view name;
      } edges[2] = {{ZoneEdge::Flat, zone->n_flat, zone->flat, "flat"}, {ZoneEdge::Round, zone->n_round, zone->round, "round"}};
      for (const Edge& edge : edges) {
        // Needs three glyphs behind the height; derived heights have a count of 0 and so are not
        // checked against.
        if (edge.count < 3) continue;
        std::optional<double> height;
        for (double h : zone_candidates(ids[side], sample, edge.kind)) {
          if (std::isnan(h)) continue;
          if (!height || (side == 0 ? h > *height : h < *height)) height = h;
        }
        if (!height) continue;
        const double p = *height / s;
        const double v = p - edge.expected;
        // Kept before the tolerance test, so a side that gives no row of its own can still take
        // part in the common shift.
        if (!deviation[side] || std::abs(v) > std::abs(*deviation[side])) deviation[side] = v;
        // The unrounded deviation is tested: with a tolerance of 5, a deviation of 5.3 is listed
        // and shown as 5.
        if (std::abs(v) > tolerance)
          check.deviations.push_back({std::nullopt, sample.glyph, zone->name, edge.name, std::round(p), edge.expected,
                                      std::round(v)});
      }
    }
    // Top and bottom off in the same direction by nearly the same amount suggest that the whole
    // glyph has moved. With a tolerance of 5, a top at +7 and a bottom at +5 give a shift of 6,
    // written on the one row listed, the top's. A side exactly on its zone makes the product 0 and
    // gives no shift.
    if (deviation[0] && deviation[1] && *deviation[0] * *deviation[1] > 0 &&
        std::abs(*deviation[0] - *deviation[1]) <= pair_tolerance) {
      const double shift = std::round((*deviation[0] + *deviation[1]) / 2);
      for (std::size_t i = first_row; i < check.deviations.size(); ++i) check.deviations[i].shift = shift;
    }
  }
  // Sorted only now, because first_row relies on each glyph's rows lying together at the end of
  // the list. Equal deviations keep the order of the font's glyphs.
  std::stable_sort(check.deviations.begin(), check.deviations.end(),
                   [](const ZoneDeviation& a, const ZoneDeviation& b) { return std::abs(a.delta) > std::abs(b.delta); });
  return check;
}

}  // namespace quillora
