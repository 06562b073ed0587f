#include "interpolation/variation_model.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>
#include <tuple>

#include "common/text.h"
#include "interpolation/compatibility.h"
#include "model/location.h"

namespace quillora {
namespace {

// The sort key of a master in the order of the OpenType tool chain: fewer
// coordinates first; then more of them on the points that the masters lying
// on one axis alone give that axis; then by the axes named (those of the axis
// order first, in that order, then the others by tag), the signs and the
// distances from the default.
struct MasterSortKey {
  std::size_t rank = 0;
  long off_points = 0;  // minus the coordinates on the axes' points
  std::vector<std::size_t> axis_ranks;
  std::vector<std::string_view> tags;
  std::vector<int> signs;
  std::vector<double> magnitudes;
  bool operator<(const MasterSortKey& o) const {
    return std::tie(rank, off_points, axis_ranks, tags, signs, magnitudes) <
           std::tie(o.rank, o.off_points, o.axis_ranks, o.tags, o.signs, o.magnitudes);
  }
};

std::vector<MasterSortKey> master_sort_keys(const std::vector<NormalizedLocation>& locations,
                                            const std::vector<std::string>& axis_order) {
  // A coordinate that is not a number sorts as the default would.
  auto number = [](double v) { return std::isnan(v) ? 0.0 : v; };
  OrderedMap<std::set<double>> axis_points;
  for (const auto& l : locations)
    if (l.size() == 1) axis_points[l.begin()->first].insert(number(l.begin()->second));
  constexpr std::size_t kUnordered = 0x10000;
  std::vector<MasterSortKey> keys;
  keys.reserve(locations.size());
  for (const auto& l : locations) {
    MasterSortKey key;
    key.rank = l.size();
    std::vector<std::string_view> tags;
    for (const std::string& tag : axis_order)
      if (l.count(tag)) tags.push_back(tag);
    for (const auto& [tag, v] : l)
      if (std::find(axis_order.begin(), axis_order.end(), tag) == axis_order.end()) tags.push_back(tag);
    for (std::string_view tag : tags) {
      const double v = number(l.find(tag)->second);
      const auto points = axis_points.find(tag);
      if (points != axis_points.end() && points->second.count(v)) --key.off_points;
      const auto ordered = std::find(axis_order.begin(), axis_order.end(), tag);
      key.axis_ranks.push_back(ordered == axis_order.end() ? kUnordered : std::size_t(ordered - axis_order.begin()));
      key.signs.push_back(v < 0 ? -1 : v > 0 ? 1 : 0);
      key.magnitudes.push_back(std::fabs(v));
    }
    key.tags = std::move(tags);
    keys.push_back(std::move(key));
  }
  return keys;
}

// Whether an earlier location P shapes the support being built from region R:
// only a location on the same axes, lying inside R along each of them.
bool takes_part(const NormalizedLocation& p, const Support& r) {
  if (p.size() != r.size()) return false;
  for (const auto& [tag, v] : p) {
    const auto it = r.find(tag);
    if (it == r.end()) return false;
    const SupportRange& s = it->second;
    if (!(v == s.peak || (s.lower < v && v < s.upper))) return false;
  }
  return true;
}

void narrow_support(Support& r, const NormalizedLocation& p) {
  double best_ratio = -1;
  Support best;
  for (const auto& [tag, v] : p) {
    const SupportRange& s = r.find(tag)->second;
    SupportRange candidate;
    double ratio;
    if (v < s.peak) {
      candidate = {v, s.peak, s.upper};
      ratio = (v - s.peak) / (s.lower - s.peak);
    } else if (v > s.peak) {
      candidate = {s.lower, s.peak, v};
      ratio = (v - s.peak) / (s.upper - s.peak);
    } else {
      continue;
    }
    if (ratio > best_ratio) {
      best.clear();
      best_ratio = ratio;
    }
    if (ratio == best_ratio) best[tag] = candidate;
  }
  for (const auto& [tag, range] : best) r[tag] = range;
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

Layer with_sorted_anchors(const Layer& layer) {
  Layer copy = layer;
  std::stable_sort(copy.anchors.begin(), copy.anchors.end(),
                   [](const Anchor& a, const Anchor& b) { return a.name < b.name; });
  return copy;
}

void push_brush(std::vector<double>& out, const BoxedOptional<Brush>& brush) {
  out.push_back(brush ? brush->min : 0);
  out.push_back(brush ? brush->max : 0);
}

// Brush widths below 1 would ink nothing: the minimum stays at 1 or more and
// the maximum at the minimum or more.
void write_brush(BoxedOptional<Brush>& brush, double min, double max) {
  if (!brush) return;
  brush->min = std::isnan(min) ? 1 : std::max(min, 1.0);
  brush->max = std::isnan(max) ? brush->min : std::max(max, brush->min);
}

}  // namespace

NormalizedLocation normalize_location(const std::vector<Axis>& axes, const Location& location) {
  NormalizedLocation out;
  for (const Axis& axis : axes) {
    const auto it = location.find(axis.tag);
    const double v = normalize_axis_value(axis, it != location.end() ? it->second : axis.default_);
    if (v != 0) out.insert_or_assign(axis.tag, v);
  }
  return out;
}

double support_scalar(const Support& support, const NormalizedLocation& location) {
  double scalar = 1.0;
  for (const auto& [tag, s] : support) {
    if (s.peak == 0 || s.lower > s.peak || s.peak > s.upper || (s.lower < 0 && s.upper > 0)) continue;
    const auto it = location.find(tag);
    const double v = it != location.end() ? it->second : 0;
    if (v == s.peak) continue;
    if (v <= s.lower || v >= s.upper) return 0;
    scalar *= v < s.peak ? (v - s.lower) / (s.peak - s.lower) : (v - s.upper) / (s.peak - s.upper);
  }
  return scalar;
}

VariationModel build_variation_model(const std::vector<NormalizedLocation>& locations,
                                     const std::vector<std::string>& axis_order) {
  const std::size_t n = locations.size();
  VariationModel model;
  const std::vector<MasterSortKey> keys = master_sort_keys(locations, axis_order);
  model.order.resize(n);
  for (std::size_t i = 0; i < n; ++i) model.order[i] = i;
  std::stable_sort(model.order.begin(), model.order.end(),
                   [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

  OrderedMap<std::pair<double, double>> extremes;
  for (const auto& l : locations)
    for (const auto& [tag, v] : l) {
      auto [it, fresh] = extremes.try_emplace(tag, v, v);
      if (!fresh) {
        it->second.first = std::min(it->second.first, v);
        it->second.second = std::max(it->second.second, v);
      }
    }

  model.supports.resize(n);
  for (std::size_t p = 0; p < n; ++p) {
    const NormalizedLocation& location = locations[model.order[p]];
    Support region;
    for (const auto& [tag, v] : location) {
      const auto& [lo, hi] = extremes.find(tag)->second;
      region[tag] = v > 0 ? SupportRange{0, v, hi} : SupportRange{lo, v, 0};
    }
    for (std::size_t q = 0; q < p; ++q) {
      const NormalizedLocation& earlier = locations[model.order[q]];
      if (takes_part(earlier, region)) narrow_support(region, earlier);
    }
    model.supports[p] = std::move(region);
  }

  model.delta_weights.resize(n);
  for (std::size_t p = 0; p < n; ++p) {
    const NormalizedLocation& location = locations[model.order[p]];
    for (std::size_t q = 0; q < p; ++q) {
      const double scalar = support_scalar(model.supports[q], location);
      if (scalar != 0) model.delta_weights[p].emplace_back(q, scalar);
    }
  }
  return model;
}

std::vector<double> interpolate_values(const VariationModel& model, const std::vector<std::vector<double>>& values,
                                       const NormalizedLocation& target) {
  const std::size_t n = values.empty() ? 0 : values.front().size();
  std::vector<std::vector<double>> deltas(model.order.size());
  std::vector<double> out(n, 0.0);
  for (std::size_t p = 0; p < model.order.size(); ++p) {
    const std::vector<double>& source = values[model.order[p]];
    std::vector<double>& delta = deltas[p];
    delta.assign(source.begin(), source.begin() + std::min(n, source.size()));
    delta.resize(n, 0.0);
    for (const auto& [q, w] : model.delta_weights[p])
      for (std::size_t i = 0; i < n; ++i) delta[i] -= w * deltas[q][i];
    const double scalar = support_scalar(model.supports[p], target);
    if (scalar == 0) continue;
    for (std::size_t i = 0; i < n; ++i) out[i] += scalar * delta[i];
  }
  return out;
}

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
  const double layer_min = next(0), layer_max = next(0);
  write_brush(out.ink, layer_min, layer_max);
  for (Contour& c : out.contours) {
    const double min = next(0), max = next(0);
    write_brush(c.ink, min, max);
    for (Node& node : c.nodes) {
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
  for (const Master& m : font.masters) {
    out.locations.push_back(normalize_location(font.axes, m.location));
    out.master_ids.push_back(m.id);
  }
  out.model = build_variation_model(out.locations, axis_tags(font.axes));
  return out;
}

bool has_default_master(const MasterModel& masters) {
  return masters.locations.size() < 2 ||
         std::any_of(masters.locations.begin(), masters.locations.end(),
                     [](const NormalizedLocation& l) { return l.empty(); });
}

std::optional<std::string> default_master_problem(const Font& font) {
  if (font.masters.size() < 2) return std::nullopt;
  for (const Master& m : font.masters)
    if (normalize_location(font.axes, m.location).empty()) return std::nullopt;
  return std::string(core_text({"aucun master à l\u2019emplacement par défaut\xC2\xA0: ajoutez-en un ou déplacez un master",
                                "no master at the default location: add one or move a master there"}));
}

GlyphSources glyph_sources(const MasterModel& masters, const Glyph& glyph) {
  GlyphSources out;
  for (const std::string& id : masters.master_ids) {
    const auto it = glyph.layers.find(id);
    out.masters.push_back(it == glyph.layers.end() ? std::nullopt : std::optional<Layer>(with_sorted_anchors(it->second)));
  }
  for (const auto& [key, layer] : glyph.layers) {
    if (key.empty() || key.front() != '{') continue;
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
    layers.push_back(&*layer);
  }
  for (const Layer& layer : sources.intermediates) layers.push_back(&layer);
  const Layer& reference = *layers.front();
  for (std::size_t i = 1; i < layers.size(); ++i)
    if (compare_layers(reference, *layers[i], true)) return std::nullopt;
  const auto values = layer_value_vectors(layers);
  if (!sources.has_intermediate_keys) return layer_from_values(reference, interpolate_values(masters.model, values, target));
  std::vector<NormalizedLocation> locations = masters.locations;
  locations.insert(locations.end(), sources.intermediate_locations.begin(), sources.intermediate_locations.end());
  return layer_from_values(reference, interpolate_values(build_variation_model(locations, axis_tags(masters.axes)), values, target));
}

std::optional<Layer> interpolate_layer_at(const MasterModel& masters, const Glyph& glyph, const Location& location) {
  return interpolate_sources(masters, glyph_sources(masters, glyph), normalize_location(masters.axes, location));
}

}  // namespace quillora
