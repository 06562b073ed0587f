/*
 * Interpolates glyph layers between the masters of a font. Master locations are normalised and
 * turned into a model of regions and delta weights; layers are flattened into vectors of numbers,
 * blended by that model and written back into a copy of the first master's layer. Vector i must
 * belong to location i throughout, so masters come first and intermediate layers follow in the
 * same order. The master model can be built once and used for many glyphs, while a glyph with
 * intermediate keys gets a model of its own at each interpolation.
 */
#include "core/interpolation/variation_model.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>
#include <tuple>

#include "core/common/text.h"
#include "core/interpolation/compatibility.h"
#include "core/model/location.h"

namespace quillora {
namespace {

// A location as coordinates on the model's axes; tags the model lacks are left out.
compiler::var::Location model_coordinates(const VariationModel& model, const NormalizedLocation& location) {
  // Axes that the location does not mention stay at 0, the default position.
  compiler::var::Location out(model.axes.size(), 0.0);
  for (std::size_t a = 0; a < model.axes.size(); ++a)
    if (const auto it = location.find(model.axes[a]); it != location.end()) out[a] = it->second;
  return out;
}

std::vector<std::string> axis_tags(const std::vector<Axis>& axes) {
  std::vector<std::string> out;
  out.reserve(axes.size());
  for (const Axis& a : axes) out.push_back(a.tag);
  return out;
}

std::vector<std::vector<double>> layer_value_vectors(const std::vector<const Layer*>& layers) {
  std::vector<std::vector<double>> out;
  out.reserve(layers.size());
  for (const Layer* layer : layers) out.push_back(layer_values(*layer));
  return out;
}

// Values are matched by position, so anchors listed in a different order in another master must be
// sorted by name first. Anchors of equal name keep their relative order.
Layer with_sorted_anchors(const Layer& layer) {
  Layer copy = layer;
  std::stable_sort(copy.anchors.begin(), copy.anchors.end(),
                   [](const Anchor& a, const Anchor& b) { return a.name < b.name; });
  return copy;
}

// Two numbers are written even without a brush, so later values keep their positions.
void push_brush(std::vector<double>& out, const BoxedOptional<Brush>& brush) {
  out.push_back(brush ? brush->min : 0);
  out.push_back(brush ? brush->max : 0);
}

// Brush widths below 1 would ink nothing: the minimum stays at 1 or more and
// the maximum at the minimum or more.
void write_brush(BoxedOptional<Brush>& brush, double min, double max) {
  if (!brush) return;
  // NaN is tested apart because std::max(min, 1.0) would return it unchanged. The minimum is
  // settled first since the maximum depends on it: 0.4 and 0.7 become 1 and 1.
  brush->min = std::isnan(min) ? 1 : std::max(min, 1.0);
  brush->max = std::isnan(max) ? brush->min : std::max(max, brush->min);
}

}  // namespace

NormalizedLocation normalize_location(const std::vector<Axis>& axes, const Location& location) {
  NormalizedLocation out;
  for (const Axis& axis : axes) {
    const auto it = location.find(axis.tag);
    const double v = normalize_axis_value(axis, it != location.end() ? it->second : axis.default_);
    // Zeros are left out, so a location at the default on every axis is an empty map. The default
    // master checks below rely on this.
    if (v != 0) out.insert_or_assign(axis.tag, v);
  }
  return out;
}

VariationModel build_variation_model(const std::vector<NormalizedLocation>& locations,
                                     const std::vector<std::string>& axis_order) {
  VariationModel model;
  // The axes: every tag of the masters, in tag order.
  std::set<std::string, std::less<>> tags;
  for (const auto& l : locations)
    for (const auto& [tag, v] : l) tags.insert(tag);
  model.axes.assign(tags.begin(), tags.end());
  auto axis_index = [&](std::string_view tag) {
    // Valid only for a tag present in model.axes, which must already be sorted. The loop below
    // therefore checks membership before calling it.
    return std::size_t(std::lower_bound(model.axes.begin(), model.axes.end(), tag) - model.axes.begin());
  };
  // Masters are sorted by the axes of `axis_order` first, in that order, then
  // by the others in tag order.
  std::vector<std::size_t> sort_axes;
  std::vector<bool> placed(model.axes.size(), false);
  // With model axes opsz, wdth, wght and an axis_order of wght, opsz, the result is 2, 0, 1. Tags
  // no master uses are ignored, and a repeated tag counts once.
  for (const std::string& tag : axis_order)
    if (tags.count(tag) && !placed[axis_index(tag)]) {
      sort_axes.push_back(axis_index(tag));
      placed[axis_index(tag)] = true;
    }
  for (std::size_t a = 0; a < model.axes.size(); ++a)
    if (!placed[a]) sort_axes.push_back(a);
  std::vector<compiler::var::Location> coordinates;
  coordinates.reserve(locations.size());
  for (const auto& l : locations) coordinates.push_back(model_coordinates(model, l));
  compiler::var::ModelParts parts = compiler::var::model_parts(coordinates, sort_axes);
  model.order = std::move(parts.order);
  model.delta_weights = std::move(parts.weights);
  model.regions = std::move(parts.regions);
  for (const compiler::var::Region& region : model.regions) {
    Support support;
    // An axis whose middle value is 0 gets no entry in the support.
    for (std::size_t a = 0; a < region.size(); ++a)
      if (region[a][1] != 0) support[model.axes[a]] = {region[a][0], region[a][1], region[a][2]};
    model.supports.push_back(std::move(support));
  }
  return model;
}

std::vector<double> interpolate_values(const VariationModel& model, const std::vector<std::vector<double>>& values,
                                       const NormalizedLocation& target) {
  const std::size_t n = values.empty() ? 0 : values.front().size();
  const compiler::var::Location at = model_coordinates(model, target);
  std::vector<std::vector<double>> deltas(model.order.size());
  std::vector<double> out(n, 0.0);
  // Masters are taken in the model's order, since each delta subtracts weighted deltas of earlier
  // positions. With a default of 100 and a second master of 160 at 1, the deltas are 100 and 60.
  // Halfway the scalars are 1 and 0.5, which gives 130.
  for (std::size_t p = 0; p < model.order.size(); ++p) {
    const std::vector<double>& source = values[model.order[p]];
    std::vector<double>& delta = deltas[p];
    // The first vector sets the length; longer ones are cut to it and shorter ones padded with
    // zeros.
    delta.assign(source.begin(), source.begin() + std::min(n, source.size()));
    delta.resize(n, 0.0);
    for (const auto& [q, w] : model.delta_weights[p])
      for (std::size_t i = 0; i < n; ++i) delta[i] -= w * deltas[q][i];
    const double scalar = compiler::var::support_scalar(at, model.regions[p]);
    // Skipped only after its delta is stored, because later masters may still subtract it.
    if (scalar == 0) continue;
    for (std::size_t i = 0; i < n; ++i) out[i] += scalar * delta[i];
  }
  return out;
}

// The order written here is the one layer_from_values reads back, so the two must change together.
// The length depends only on the numbers of contours, nodes, components and anchors: one contour
// of three nodes and one anchor give 1 + 6 + 2 + 2 + 6 + 2 = 19 values.
std::vector<double> layer_values(const Layer& layer) {
  std::vector<double> out;
  out.push_back(layer.width);
  for (const Contour& c : layer.contours)
    for (const Node& node : c.nodes) {
      out.push_back(node.x);
      out.push_back(node.y);
    }
  push_brush(out, layer.ink);
  for (const Contour& c : layer.contours) {
    push_brush(out, c.ink);
    for (const Node& node : c.nodes) {
      out.push_back(node.w().value_or(1));
      out.push_back(node.cap().value_or(0));
    }
  }
  for (const Component& component : layer.components) {
    const Affine& t = component.xform;
    out.insert(out.end(), {t.xx, t.xy, t.yx, t.yy, t.dx, t.dy});
  }
  for (const Anchor& a : layer.anchors) {
    out.push_back(a.x);
    out.push_back(a.y);
  }
  return out;
}

Layer layer_from_values(const Layer& layer, const std::vector<double>& values) {
  Layer out = layer;
  std::size_t i = 0;
  // A short vector leaves the rest of the template as it is.
  auto next = [&](double fallback) { return i < values.size() ? values[i++] : fallback; };
  out.width = next(out.width);
  for (Contour& c : out.contours)
    for (Node& node : c.nodes) {
      node.x = next(node.x);
      node.y = next(node.y);
    }
  // Read into variables in separate steps, since two calls passed as arguments could run in either
  // order and exchange the values.
  const double layer_min = next(0), layer_max = next(0);
  write_brush(out.ink, layer_min, layer_max);
  for (Contour& c : out.contours) {
    const double min = next(0), max = next(0);
    write_brush(c.ink, min, max);
    for (Node& node : c.nodes) {
      // Both values are consumed even if the node has neither, which keeps the reader in step.
      // They are stored only where the template node already has the property.
      const double w = next(1), cap = next(0);
      if (node.w()) node.set_w(std::clamp(w, 0.0, 1.0));
      if (node.cap()) node.set_cap(cap);
    }
  }
  for (Component& component : out.components) {
    Affine& t = component.xform;
    for (double* v : {&t.xx, &t.xy, &t.yx, &t.yy, &t.dx, &t.dy}) *v = next(*v);
  }
  for (Anchor& a : out.anchors) {
    a.x = next(a.x);
    a.y = next(a.y);
  }
  return out;
}

MasterModel normalized_master_locations(const Font& font) {
  MasterModel out;
  out.axes = font.axes;
  // Locations and ids are filled in parallel, so one index means the same master in both, in the
  // model's order and in the sources of a glyph.
  for (const Master& m : font.masters) {
    out.locations.push_back(normalize_location(font.axes, m.location));
    out.master_ids.push_back(m.id);
  }
  out.model = build_variation_model(out.locations, axis_tags(font.axes));
  return out;
}

bool has_default_master(const MasterModel& masters) {
  // With fewer than two masters there is nothing to interpolate between, so the condition counts
  // as met.
  return masters.locations.size() < 2 ||
         std::any_of(masters.locations.begin(), masters.locations.end(),
                     [](const NormalizedLocation& l) { return l.empty(); });
}

std::optional<std::string> default_master_problem(const Font& font, Lang lang) {
  if (font.masters.size() < 2) return std::nullopt;
  // Applies the same test as has_default_master straight to the font, without building a model.
  for (const Master& m : font.masters)
    if (normalize_location(font.axes, m.location).empty()) return std::nullopt;
  return std::string(tr(lang, "aucun master à l\u2019emplacement par défaut\xC2\xA0: ajoutez-en un ou déplacez un master",
                                "no master at the default location: add one or move a master there"));
}

GlyphSources glyph_sources(const MasterModel& masters, const Glyph& glyph) {
  GlyphSources out;
  for (const std::string& id : masters.master_ids) {
    const auto it = glyph.layers.find(id);
    // A missing layer keeps an empty slot, so indices still agree with the master list.
    out.masters.push_back(it == glyph.layers.end() ? std::nullopt : std::optional<Layer>(with_sorted_anchors(it->second)));
  }
  for (const auto& [key, layer] : glyph.layers) {
    if (key.empty() || key.front() != '{') continue;
    // Set before the key is parsed, so it stays true even if no intermediate location can be read.
    out.has_intermediate_keys = true;
    const auto location = parse_location_key(key);
    if (!location) continue;
    out.intermediate_locations.push_back(normalize_location(masters.axes, *location));
    out.intermediates.push_back(with_sorted_anchors(layer));
  }
  return out;
}

std::optional<Layer> interpolate_sources(const MasterModel& masters, const GlyphSources& sources,
                                         const NormalizedLocation& target) {
  if (sources.masters.empty() || !has_default_master(masters)) return std::nullopt;
  std::vector<const Layer*> layers;
  for (const auto& layer : sources.masters) {
    if (!layer) return std::nullopt;
    // These pointers refer into `sources`, which must outlive their use here.
    layers.push_back(&*layer);
  }
  for (const Layer& layer : sources.intermediates) layers.push_back(&layer);
  const Layer& reference = *layers.front();
  // Everything is compared with the first master, and one mismatch gives up the whole
  // interpolation. Only whether there is a result matters, so the language of its text has no
  // effect.
  for (std::size_t i = 1; i < layers.size(); ++i)
    if (compare_layers(reference, *layers[i], Lang::Fr)) return std::nullopt;
  const auto values = layer_value_vectors(layers);
  // Without intermediates the locations are exactly the masters', so the model already built is
  // reused.
  if (!sources.has_intermediate_keys) return layer_from_values(reference, interpolate_values(masters.model, values, target));
  std::vector<NormalizedLocation> locations = masters.locations;
  locations.insert(locations.end(), sources.intermediate_locations.begin(), sources.intermediate_locations.end());
  return layer_from_values(reference, interpolate_values(build_variation_model(locations, axis_tags(masters.axes)), values, target));
}

// Collects the sources anew at each call. For many locations of one glyph, gather them once and
// call interpolate_sources for each target.
std::optional<Layer> interpolate_layer_at(const MasterModel& masters, const Glyph& glyph, const Location& location) {
  return interpolate_sources(masters, glyph_sources(masters, glyph), normalize_location(masters.axes, location));
}

}  // namespace quillora
