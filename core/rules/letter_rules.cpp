/*
 * Measures the vertical stems of letters and compares related letter shapes, then can move stem
 * edges to a common width. Both the check and the unification start from the same cuts through the
 * glyph's ink, and the median width per case serves as the reference. The check only reads the
 * font and returns sorted issues; the unification runs the check first for its default targets,
 * then edits contour nodes whose straight edges match the measured intervals.
 */
#include "core/rules/letter_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "core/ink/polylines.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/rules/zones.h"
#include "core/spacing/side_classes.h"

namespace quillora {

namespace {

// Stands for no horizontal limit in the comparison band, which is symmetric about x = 0 so that
// mirroring maps it onto itself.
constexpr double kWide = 1'000'000;

struct StemGroup {
  std::string_view letters;
  double height;
};

// Lowercase comes first and capitals second; the arrays of references and targets are indexed in
// the same order and must change together with it.
std::vector<StemGroup> stem_groups(const Master& master) {
  return {{kLowercaseStemLetters, master.x_height}, {kCapitalStemLetters, master.cap_height}};
}

bool has_matching(const std::vector<InkInterval>& cut, const InkInterval& i) {
  return std::any_of(cut.begin(), cut.end(), [&](const InkInterval& c) {
    return std::abs(c.start - i.start) <= 3 && std::abs(c.end - i.end) <= 3;
  });
}

}  // namespace

std::optional<Path> glyph_ink_path(const Font& font, std::string_view glyph_name, std::string_view master_id) {
  const auto index = glyph_index(font, glyph_name);
  if (!index) return std::nullopt;
  const Glyph& glyph = *font.glyphs[*index];
  const auto layer = glyph.layers.find(master_id);
  if (layer == glyph.layers.end()) return std::nullopt;
  // The outline inks a layer that carries a brush before it is drawn.
  Path path = decomposed_outline(font, layer->second, master_id);
  if (path.empty()) return std::nullopt;
  return path;
}

std::vector<StemSample> measure_stems(const Font& font, std::string_view master_id, std::string_view letters,
                                      double height) {
  std::vector<StemSample> out;
  // With a height of 500 and an em of 1000, the cuts lie at 125, 150 and 175. An interval whose
  // ends drift more than 3 units between the middle cut and either other one, as in a bowl or a
  // diagonal, is not taken for a stem.
  const double y = 0.3 * height, e = 0.025 * font_em(font);
  for (const char letter : letters) {
    const std::string name(1, letter);
    const auto path = glyph_ink_path(font, name, master_id);
    if (!path) continue;
    const std::vector<InkPolyline> lines = outline_polylines(*path);
    const auto above = line_crossings(lines, {0, y + e}, {1, 0});
    const auto below = line_crossings(lines, {0, y - e}, {1, 0});
    for (const InkInterval& i : line_crossings(lines, {0, y}, {1, 0}))
      if (has_matching(above, i) && has_matching(below, i)) out.push_back({name, y, i.start, i.end});
  }
  return out;
}

std::optional<double> shape_agreement(const Path& reference, const InkWindow& reference_window, const Path& candidate,
                                      const Affine& transform, const InkWindow& candidate_window) {
  const Path moved = transformed_path(candidate, transform);
  const Point corners[] = {apply(transform, {candidate_window.x0, candidate_window.y0}),
                           apply(transform, {candidate_window.x1, candidate_window.y0}),
                           apply(transform, {candidate_window.x0, candidate_window.y1}),
                           apply(transform, {candidate_window.x1, candidate_window.y1})};
  // A mirroring transform swaps the window's sides, so x0 would end up greater than x1. Taking the
  // minimum and maximum over all four corners restores the order, and also bounds the window if
  // the transform rotates it.
  InkWindow mapped{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Point p : corners) {
    mapped.x0 = std::min(mapped.x0, p.x);
    mapped.y0 = std::min(mapped.y0, p.y);
    mapped.x1 = std::max(mapped.x1, p.x);
    mapped.y1 = std::max(mapped.y1, p.y);
  }
  const auto match = compare_ink_in_windows(moved, reference, mapped, reference_window);
  if (!match) return std::nullopt;
  return match->agreement;
}

RuleReport check_letter_rules(const Font& font, std::string_view master_id, double stem_tolerance,
                              double min_agreement) {
  RuleReport report;
  const Master* master = master_by_id(font, master_id);
  if (!master) return report;
  const double em = font_em(font);
  std::optional<double>* references[] = {&report.lower, &report.upper};
  const auto groups = stem_groups(*master);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const std::vector<StemSample> samples = measure_stems(font, master_id, groups[g].letters, groups[g].height);
    if (samples.empty()) continue;
    std::vector<double> widths;
    for (const StemSample& s : samples) widths.push_back(s.b - s.a);
    // A letter with several stems adds one width for each, so "m" can weigh more than "l". Widths
    // of 80, 82 and 90 give a reference of 82, which the single wide stem does not pull up.
    const double reference = std::round(median(widths));
    *references[g] = reference;
    for (const StemSample& s : samples) {
      const double width = s.b - s.a;
      if (std::abs(width - reference) > stem_tolerance)
        report.stems.push_back({s.glyph, s.a, s.b, width, reference, width - reference});
    }
  }
  std::stable_sort(report.stems.begin(), report.stems.end(),
                   [](const StemIssue& a, const StemIssue& b) { return std::abs(a.delta) > std::abs(b.delta); });

  const double h = master->x_height;
  // Cuts most of the ascenders and descenders away so that the shared bowl or arch decides the
  // agreement. With an x-height of 500 and an em of 1000 the band runs from -60 to 560.
  const InkWindow band{-kWide, -0.06 * em, kWide, h + 0.06 * em};
  auto judge = [&](std::string_view glyph, std::string_view rule, std::string_view reference,
                   std::optional<double> agreement) {
    if (agreement && *agreement < min_agreement)
      report.shapes.push_back({std::string(glyph), rule, reference, *agreement});
  };
  if (const auto b = glyph_ink_path(font, "b", master_id)) {
    // "d" is mirrored in x, "p" is flipped by y to h - y, and "q" gets both. The flip maps the
    // band onto itself: with h = 500, -60 becomes 560 and 560 becomes -60, so the same window fits
    // both letters.
    const std::pair<std::string_view, Affine> bowls[] = {
        {"d", {-1, 0, 0, 1, 0, 0}}, {"p", {1, 0, 0, -1, 0, h}}, {"q", {-1, 0, 0, -1, 0, h}}};
    for (const auto& bowl : bowls)
      if (const auto candidate = glyph_ink_path(font, bowl.first, master_id))
        judge(bowl.first, "bowl", "b", shape_agreement(*b, band, *candidate, bowl.second, band));
  }
  if (const auto n = glyph_ink_path(font, "n", master_id)) {
    const std::pair<std::string_view, Affine> arches[] = {{"h", {}}, {"u", {-1, 0, 0, -1, 0, h}}};
    for (const auto& arch : arches)
      if (const auto candidate = glyph_ink_path(font, arch.first, master_id))
        judge(arch.first, "arch", "n", shape_agreement(*n, band, *candidate, arch.second, band));
    const auto m = glyph_ink_path(font, "m", master_id);
    const auto n_box = path_bounds(*n);
    const auto m_box = m ? path_bounds(*m) : std::nullopt;
    if (m && n_box && m_box) {
      const double wn = n_box->x_max - n_box->x_min;
      // Each window is as wide as "n", so the two arches of "m" are judged one at a time. If "m"
      // spans 0 to 800 and "n" is 450 wide, they cover -1 to 450 and 350 to 801; the lower
      // agreement is reported.
      const InkWindow left{m_box->x_min - 1, band.y0, m_box->x_min + wn, band.y1};
      const InkWindow right{m_box->x_max - wn, band.y0, m_box->x_max + 1, band.y1};
      std::optional<double> agreement;
      for (const InkWindow& w : {left, right})
        if (const auto a = shape_agreement(*n, band, *m, {}, w); a && (!agreement || *a < *agreement)) agreement = a;
      judge("m", "arch", "n", agreement);
    }
  }
  std::stable_sort(report.shapes.begin(), report.shapes.end(),
                   [](const ShapeIssue& a, const ShapeIssue& b) { return a.agreement < b.agreement; });
  return report;
}

StemUnification unify_stems(Font& font, std::string_view master_id, std::optional<double> lower_target,
                            std::optional<double> upper_target, double tolerance) {
  StemUnification counts;
  const Master* master = master_by_id(font, master_id);
  if (!master) return counts;
  // Run for its two median widths alone; the infinite tolerance keeps stem issues from being
  // recorded.
  const RuleReport references =
      check_letter_rules(font, master_id, std::numeric_limits<double>::infinity(), 0);
  const std::optional<double> targets[] = {lower_target ? lower_target : references.lower,
                                           upper_target ? upper_target : references.upper};
  const double long_side = 0.06 * font_em(font);
  const auto groups = stem_groups(*master);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (!targets[g]) continue;
    const double target = *targets[g];
    // The samples are taken once, before any edit in this group, so widening the first stem of "m"
    // does not alter the measurements used for the others.
    for (const StemSample& stem : measure_stems(font, master_id, groups[g].letters, groups[g].height)) {
      const double grow = target - (stem.b - stem.a);
      if (std::abs(grow) < 0.5) {
        ++counts.ok;
        continue;
      }
      if (std::abs(grow) > tolerance) {
        ++counts.skipped;
        continue;
      }
      const auto index = glyph_index(font, stem.glyph);
      if (!index) continue;
      if (!font.glyphs[*index]->layers.contains(master_id)) continue;
      Layer& layer = edit_glyph(font, *index).layers.find(master_id)->second;
      if (layer.contours.empty()) {
        ++counts.skipped;
        continue;
      }
      // Collects shifts by contour and node before anything moves. A node shared by two matching
      // segments gets one entry and so moves once, and a stem that is given up below leaves the
      // outline untouched.
      std::map<std::pair<std::size_t, std::size_t>, double> shifts;
      bool left = false, right = false;
      for (std::size_t j = 0; j < layer.contours.size(); ++j) {
        for (const Segment& s : contour_segments(layer.contours[j])) {
          if (s.kind != SegmentKind::Line || !s.handles.empty()) continue;
          const Point p0 = s.start, p1 = s.p1;
          // Keeps near-vertical lines at least 0.06 em tall, which is 60 units at an em of 1000,
          // so serif ends and other short sides are not taken for stem edges.
          if (std::abs(p0.x - p1.x) > 3 || std::max(p0.y, p1.y) - std::min(p0.y, p1.y) < long_side) continue;
          if (stem.y < std::min(p0.y, p1.y) || stem.y > std::max(p0.y, p1.y)) continue;
          const double m = (p0.x + p1.x) / 2;
          double shift;
          if (std::abs(m - stem.a) <= 3) {
            shift = -grow / 2;
            left = true;
          } else if (std::abs(m - stem.b) <= 3) {
            shift = grow / 2;
            right = true;
          } else {
            continue;
          }
          shifts[{j, s.start_index}] = shift;
          shifts[{j, s.end_index}] = shift;
        }
      }
      // Both edges must be found, because each carries half the change. For a width of 80 and a
      // target of 84 they move by -2 and 2; one edge alone would give 82 and shift the stem's
      // centre.
      if (!left || !right) {
        ++counts.skipped;
        continue;
      }
      auto move = [](Node& node, double shift) { node.x = std::round((node.x + shift) * 100) / 100; };
      for (const auto& entry : shifts) {
        Contour& contour = layer.contours[entry.first.first];
        const std::size_t i = entry.first.second, n = contour.nodes.size();
        move(contour.nodes[i], entry.second);
        if (!contour.closed) continue;
        // Handles beside a moved node follow it, so curves keep their direction where they meet
        // the stem. The neighbours wrap around the node list, which holds for closed contours
        // only.
        for (const std::size_t k : {(i + n - 1) % n, (i + 1) % n})
          if (contour.nodes[k].kind == NodeKind::Off) move(contour.nodes[k], entry.second);
      }
      ++counts.done;
    }
  }
  return counts;
}

}  // namespace quillora
