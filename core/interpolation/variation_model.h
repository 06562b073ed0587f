#pragma once
// The masters of a font as an interpolation model: locations normalised
// against the axes, the masters ordered, each given a region of influence
// (its support) and the weights that turn master values into deltas; then
// any list of numbers that every master provides evaluated at a location,
// and glyph layers interpolated, intermediate layers taking part as extra
// masters at their locations.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compiler/variable/variation_model.h"
#include "core/model/font.h"

namespace quillora {

// Axis tag → coordinate in [-1, 1]; 0 (the axis default) is left out, so the
// default location is the empty map.
using NormalizedLocation = OrderedMap<double>;

struct SupportRange {
  double lower = 0;
  double peak = 0;
  double upper = 0;
  bool operator==(const SupportRange&) const = default;
};
using Support = OrderedMap<SupportRange>;

// The compiler's variation model (compiler/variable) over the axes named by
// tag: the same master order, regions and weights as the variable font.
struct VariationModel {
  // Position p of the model stands for master order[p].
  std::vector<std::size_t> order;
  std::vector<Support> supports;  // by position
  // By position p: (earlier position q, weight) with q ascending, weights not 0.
  std::vector<std::vector<std::pair<std::size_t, double>>> delta_weights;
  // The axes of the masters' coordinates, by tag, and the supports over
  // them as the compiler's model holds them, by position.
  std::vector<std::string> axes;
  std::vector<compiler::var::Region> regions;
};

struct MasterModel {
  VariationModel model;
  std::vector<NormalizedLocation> locations;  // in master order
  std::vector<Axis> axes;
  std::vector<std::string> master_ids;  // in master order
};

NormalizedLocation normalize_location(const std::vector<Axis>& axes, const Location& location);
// The masters in the order of the OpenType tool chain, the axes of
// `axis_order` (the font's axis order) first, and each support shaped only by
// earlier masters on the same axes, so that instances agree with the variable
// font built from the same masters.
VariationModel build_variation_model(const std::vector<NormalizedLocation>& locations,
                                     const std::vector<std::string>& axis_order = {});
// `values` is indexed by master (not by model position); every vector holds
// at least as many numbers as the first.
std::vector<double> interpolate_values(const VariationModel& model, const std::vector<std::vector<double>>& values,
                                       const NormalizedLocation& target);

// Every interpolable number of a layer in a fixed order: width, node
// positions, brushes, node widths and caps, component transforms, anchors.
std::vector<double> layer_values(const Layer& layer);
// A copy of the template with the values of layer_values written back; brush
// widths stay at 1 or more, node widths within [0, 1].
Layer layer_from_values(const Layer& layer, const std::vector<double>& values);

MasterModel normalized_master_locations(const Font& font);

// With two or more masters and none at the default of every axis, every
// interpolated number would be 0 at the default: the text that refuses such
// a font, in `lang`.
std::optional<std::string> default_master_problem(const Font& font, Lang lang);
bool has_default_master(const MasterModel& masters);

// The glyph at a location in user coordinates; none when a master lacks a
// layer, the layers are not compatible, or no master lies at the default.
std::optional<Layer> interpolate_layer_at(const MasterModel& masters, const Glyph& glyph, const Location& location);

// Copies of the layers of a glyph that interpolation reads: one per master (none
// where the master has no layer), then one per intermediate layer whose key
// parses, each with its anchors sorted by name, and the normalised locations
// of the intermediate layers.
struct GlyphSources {
  std::vector<std::optional<Layer>> masters;
  std::vector<Layer> intermediates;
  std::vector<NormalizedLocation> intermediate_locations;
  bool has_intermediate_keys = false;
};
GlyphSources glyph_sources(const MasterModel& masters, const Glyph& glyph);
// The interpolated layer when every master has a layer and all copies are
// compatible with the first; none otherwise. Builds a model of its own when
// the glyph has intermediate layers.
std::optional<Layer> interpolate_sources(const MasterModel& masters, const GlyphSources& sources,
                                         const NormalizedLocation& target);

}  // namespace quillora
