/*
 * Builds the record of one crossed glyph: both sources at a common scale, a point-compatible pair,
 * and the four layers of the swap mode. The assembly extracts a plain outline from each font,
 * scales B to A, makes the pair, measures it, and only then rounds it. Strain and tension both
 * come from blending the pair node by node, and the strain test reads them to choose between morph
 * and swap.
 */
#include "core/interpolation/morph_record.h"

#include <algorithm>
#include <cmath>

#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/outline/decompose.h"
#include "core/outline/overlap.h"
#include "core/outline/path.h"
#include "core/outline/tidy.h"

namespace quillora {
namespace {

double perimeter(const Layer& layer) { return geom::path_length(layer_outline_path(layer), 0.5); }

// A copy of `a` whose nodes present in both layers (same contour and node
// index) sit at a + t · (b − a).
Layer blended(const Layer& a, const Layer& b, double t) {
  Layer out = a;
  const std::size_t contours = std::min(a.contours.size(), b.contours.size());
  for (std::size_t c = 0; c < contours; ++c) {
    std::vector<Node>& nodes = out.contours[c].nodes;
    const std::vector<Node>& other = b.contours[c].nodes;
    const std::size_t count = std::min(nodes.size(), other.size());
    for (std::size_t i = 0; i < count; ++i) {
      nodes[i].x += t * (other[i].x - nodes[i].x);
      nodes[i].y += t * (other[i].y - nodes[i].y);
    }
  }
  return out;
}

double signed_area_sum(const std::vector<Contour>& contours) {
  double sum = 0;
  for (const Contour& c : contours) sum += contour_area(c);
  return sum;
}

std::size_t node_count(const Layer& layer) {
  std::size_t n = 0;
  for (const Contour& c : layer.contours) n += c.nodes.size();
  return n;
}

}  // namespace

bool morph_is_strained(const MorphRecord& record, double strain_threshold) {
  // A glyph without an outline on one side never counts as strained, whatever its measures.
  return !record.missing_outline &&
         (record.strain > strain_threshold || record.tension > 0.015);
}

Layer morph_source_layer(const Font& font, const Glyph& glyph, std::string_view master_id) {
  Layer layer;
  if (auto it = glyph.layers.find(master_id); it != glyph.layers.end()) layer = it->second;
  if (layer.ink) {
    // Brush strokes are open skeletons: their inked outline is what the
    // crossing morphs.
    layer.contours = contours_from_path(layer_outline_path(layer));
    // Cleared once the inked outline is taken, so the new contours are not inked a second time,
    // and before the components are added.
    layer.ink.reset();
  }
  decompose_layer_components(font, layer, master_id);
  return layer;
}

Layer transformed_copy(const Layer& layer, const Affine& affine) {
  Layer out = layer;
  out.anchors.clear();
  out.components.clear();
  transform_layer_outline(out, affine);
  round_layer_coordinates(out);
  // Computed from the input width with xx alone, so a slant or shift does not alter the advance.
  out.width = std::round(layer.width * affine.xx);
  return out;
}

double morph_strain(const Layer& a, const Layer& b) {
  // With perimeters 1000 and 1200 and a halfway outline of 990, the mean is 1100 and the strain
  // 0.1. A mean under one unit returns 0 instead of dividing by almost nothing.
  const double d = (perimeter(a) + perimeter(b)) / 2;
  if (d < 1) return 0;
  return 1 - perimeter(blended(a, b, 0.5)) / d;
}

double morph_tension(const Layer& a, const Layer& b) {
  double tension = 0;
  for (double t : {0.25, 0.5, 0.75}) {
    Layer mix = blended(a, b, t);
    drop_tiny_contours(mix.contours);
    const double before = signed_area_sum(mix.contours);
    if (!remove_overlap(mix)) continue;
    const double after = signed_area_sum(mix.contours);
    // Area that shrinks from 1100 to 1000 once overlaps are merged gives 0.1, and the worst of the
    // three steps is kept. The floor of 1 avoids dividing by zero.
    tension = std::max(tension, std::abs(after - before) / std::max(std::abs(after), 1.0));
  }
  return tension;
}

std::optional<MorphRecord> morph_glyph_assembly(const CrossContext& context,
                                                std::string_view glyph_in_a) {
  const std::optional<std::string> other = counterpart_name(context, glyph_in_a);
  if (!other) return std::nullopt;
  const Glyph* ga = glyph_by_name(*context.a, glyph_in_a);
  const Glyph* gb = glyph_by_name(*context.b, *other);
  if (!ga || !gb) return std::nullopt;
  const Layer la = morph_source_layer(*context.a, *ga, context.master_a->id);
  Layer lb = morph_source_layer(*context.b, *gb, context.master_b->id);
  // From here on lb is at A's scale, outline and advance alike, so every B layer of the record
  // inherits it.
  transform_layer_outline(lb, Affine{context.scale, 0, 0, context.scale, 0, 0});
  lb.width = std::round(context.scale * lb.width);

  CompatiblePair pair = make_compatible_pair(la, lb, context.slant_a, context.slant_b);
  MorphRecord record;
  // Measured before rounding, so that snapping nodes to whole units does not disturb the figures.
  record.strain = morph_strain(pair.a, pair.b);
  record.tension = morph_tension(pair.a, pair.b);
  const std::size_t before = node_count(la) + node_count(lb);
  const std::size_t after = node_count(pair.a) + node_count(pair.b);
  // The counts are unsigned: a pair with fewer nodes than its sources would wrap around, so it
  // reports 0.
  record.nodes_added = after > before ? static_cast<unsigned>(after - before) : 0;
  round_layer_coordinates(pair.a);
  round_layer_coordinates(pair.b);
  pair.a.width = std::round(la.width);
  pair.b.width = lb.width;
  record.notes_a = pair.notes_a;
  record.notes_b = pair.notes_b;

  const double r = context.width_ratio;
  const double k = context.slant_b - context.slant_a;
  record.layers[kCompatibleA] = std::move(pair.a);
  record.layers[kCompatibleB] = std::move(pair.b);
  record.layers[kDrawnA] = transformed_copy(la, Affine{});
  record.layers[kAInBProportions] = transformed_copy(la, context.proportion);
  // The inverse of x' = r·x + k·y. With r = 1.25 and k = 0.1, the point (135, 100) goes back to x
  // = 108 − 8 = 100. The ratio r must not be zero.
  record.layers[kBInAProportions] = transformed_copy(lb, Affine{1 / r, 0, -k / r, 1, 0, 0});
  record.layers[kDrawnB] = transformed_copy(lb, Affine{});
  record.missing_outline = la.contours.empty() || lb.contours.empty();
  return record;
}

}  // namespace quillora
