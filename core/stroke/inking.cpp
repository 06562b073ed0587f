/*
 * Picks among three ways of inking a layer's strokes, exact, stamped and offset curves, and puts
 * freshly drawn strokes into a layer. An export of a single master falls through the three in that
 * order, while one of several masters uses offset curves alone, split at corners gathered over the
 * glyph's layers. The caller owns the list of fallback names and passes it through. Drawn strokes
 * take their own path: stamps, then a silhouette, then an append or a union with the ink already
 * there.
 */
#include "core/stroke/inking.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "core/model/outline.h"
#include "core/outline/boolean.h"
#include "core/outline/kernels.h"
#include "core/outline/overlap.h"
#include "core/stroke/exact.h"
#include "core/stroke/fit_stroke.h"
#include "core/stroke/ink_layer.h"
#include "core/stroke/profile.h"
#include "core/stroke/segments.h"
#include "core/stroke/silhouette.h"

namespace quillora {

namespace {

// All contours go into one path, so the result is their common box; callers must handle a missing
// one.
std::optional<Rect> contours_box(const std::vector<Contour>& contours) {
  Path p;
  for (const Contour& c : contours) append_contour_path(c, p);
  return path_bounds(p);
}

// Boxes that only share an edge meet too: x ranges 0 to 10 and 10 to 20 pass.
bool boxes_meet(const Rect& a, const Rect& b) {
  return a.x_min <= b.x_max && b.x_min <= a.x_max && a.y_min <= b.y_max && b.y_min <= a.y_max;
}

}  // namespace

ExportInk ink_layer_for_export(const Layer& layer) {
  if (!layer.ink) return {layer, true};
  // The exact form goes first and counts as clean, so stamping and its guarded booleans run only
  // when it does not apply.
  if (std::optional<Layer> exact = ink_layer_exact(layer)) return {std::move(*exact), true};
  CheckedInking stamped = ink_layer_checked(layer, true);
  if (stamped.clean) return {std::move(stamped.layer), true};
  return {stroke_offset_outline(layer), false};
}

// A list's position is the stroke's rank among the open contours, not its index in the layer:
// closed, open, open gives two lists, 0 and 1.
std::vector<std::vector<std::size_t>> layer_corner_lists(const Layer& layer) {
  std::vector<std::vector<std::size_t>> out;
  for (const Contour& c : layer.contours)
    if (!c.closed) out.push_back(stroke_corners(c));
  return out;
}

std::vector<std::vector<std::size_t>> merge_corner_lists(const std::vector<std::vector<std::size_t>>& a,
                                                         const std::vector<std::vector<std::size_t>>& b) {
  // The result has the length of `a`. A list without a partner in `b` would come out empty, which
  // is why the caller compares the sizes first.
  std::vector<std::vector<std::size_t>> out(a.size());
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    std::vector<std::size_t> x = a[i], y = b[i];
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    std::set_union(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(out[i]));
    // set_union keeps a repeat found within one list: {2, 2, 5} with {5, 7} gives {2, 2, 5, 7},
    // and this makes it {2, 5, 7}.
    out[i].erase(std::unique(out[i].begin(), out[i].end()), out[i].end());
  }
  return out;
}

Layer ink_layer_compatible(const Glyph& glyph, const Layer& layer) {
  if (!layer.ink) return layer;
  // Unset until the first inked layer is met, so that layer's lists are taken as they are instead
  // of being compared with nothing.
  std::optional<std::vector<std::vector<std::size_t>>> running;
  bool gathering = true;
  for (const auto& entry : glyph.layers) {
    const Layer& other = entry.second;
    if (!other.ink) continue;
    std::vector<std::vector<std::size_t>> lists = layer_corner_lists(other);
    if (!running) {
      running = std::move(lists);
    } else if (lists.size() != running->size()) {
      gathering = false;
      break;
    } else {
      running = merge_corner_lists(*running, lists);
    }
  }
  return gathering ? stroke_offset_outline(layer, running) : stroke_offset_outline(layer);
}

Layer export_inked_layer(const Glyph& glyph, const Layer& layer, bool several_masters,
                         std::vector<std::string>& fallbacks) {
  if (!layer.ink) return layer;
  if (several_masters) return ink_layer_compatible(glyph, layer);
  ExportInk inked = ink_layer_for_export(layer);
  // The glyph still exports, with the plain offset outline; the export reports it.
  if (!inked.clean) add_ink_fallback(fallbacks, glyph.name);
  return std::move(inked.layer);
}

bool ink_layer_in_place(Layer& layer) {
  if (!layer.ink) return false;
  layer = ink_layer(layer, true);
  return true;
}

Layer ink_layer_auto(const Layer& layer) {
  if (std::optional<Layer> exact = ink_layer_exact(layer)) return std::move(*exact);
  return ink_layer(layer, false);
}

void install_layer_inker() { set_layer_inker(&ink_layer_auto); }

std::size_t ink_drawn_stroke(Layer& layer, const Brush& brush, const std::vector<StrokeSample>& samples,
                             bool merge) {
  Path stamps;
  stamp_stroke(brush, samples, stamps);
  std::vector<Contour> fresh =
      silhouette_from_stamps(stamps, brush_stamp_spacing(brush), brush_thinnest_stroke(brush), true, {}).contours;
  const std::size_t count = fresh.size();
  if (count == 0) return 0;
  // The contours are moved out of `fresh`, so this may run once at most and must be the last use
  // of them.
  auto append = [&] {
    for (Contour& c : fresh) layer.contours.push_back(std::move(c));
    return count;
  };
  if (!merge) return append();
  const std::optional<Rect> bounds = contours_box(fresh);
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < layer.contours.size() && bounds; ++i) {
    const Contour& c = layer.contours[i];
    if (!c.closed) continue;
    const std::optional<Rect> box = contours_box({c});
    // The box test is cheap and comes first, sparing distant contours the closer test.
    if (box && boxes_meet(*box, *bounds) && contour_touches_ink(c, fresh)) candidates.push_back(i);
  }
  if (candidates.empty()) return append();
  // The union is worked out on a separate layer; if it fails, the real one is still whole and the
  // stroke is simply appended.
  Layer temp;
  for (std::size_t i : candidates) temp.contours.push_back(layer.contours[i]);
  for (const Contour& c : fresh) temp.contours.push_back(c);
  if (!remove_overlap(temp)) return append();
  // Erased from the back, so the smaller indices stay valid: with candidates 1 and 3, index 3 goes
  // first.
  for (std::size_t k = candidates.size(); k-- > 0;)
    layer.contours.erase(layer.contours.begin() + std::ptrdiff_t(candidates[k]));
  // Candidates ascend, so nothing before the first was erased and its index still marks the place.
  const std::size_t at = std::min(candidates.front(), layer.contours.size());
  layer.contours.insert(layer.contours.begin() + std::ptrdiff_t(at), temp.contours.begin(), temp.contours.end());
  return count;
}

std::optional<Contour> fit_drawn_stroke(const Brush& brush, const std::vector<StrokeSample>& samples) {
  if (samples.empty()) return std::nullopt;
  const auto start = InkClock::now();
  const double t = brush_stamp_spacing(brush);
  // Half the stamp spacing, but at least 1: a spacing of 6 gives 3, one of 1.5 gives 1.
  const double t2 = std::max(0.5 * t, 1.0);
  std::optional<Contour> c = fit_silhouette(brush, samples, t, t2).contour;
  profile_step("squelette (" + std::to_string(samples.size()) + " échantillons → " +
                   std::to_string(c ? c->nodes.size() : 0) + " nœuds)",
               start);
  return c;
}

void add_ink_fallback(std::vector<std::string>& fallbacks, const std::string& glyph_name) {
  if (std::find(fallbacks.begin(), fallbacks.end(), glyph_name) == fallbacks.end()) fallbacks.push_back(glyph_name);
}

void add_ink_fallbacks(std::vector<std::string>& fallbacks, const std::vector<std::string>& more) {
  for (const std::string& name : more) add_ink_fallback(fallbacks, name);
}

}  // namespace quillora
