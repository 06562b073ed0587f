#include "interpolation/derived_glyphs.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/glyph_set.h"
#include "model/outline.h"
#include "outline/decompose.h"

namespace quillora {
namespace {

constexpr const char* kFigureNames[] = {"zero", "one",  "two",   "three", "four",
                                        "five", "six", "seven", "eight", "nine"};

bool drawn(const Layer& layer) { return !layer.contours.empty() || !layer.components.empty(); }

}  // namespace

DerivedGlyph derive_glyph(Font& font, std::size_t source, std::string_view suffix,
                          const DerivedLayerTransform& transform) {
  const std::string name = font.glyphs[source]->name + "." + std::string(suffix);
  if (auto existing = glyph_index(font, name)) return {false, *existing};
  Glyph copy = *font.glyphs[source];
  copy.name = name;
  copy.unicodes.clear();
  copy.note.clear();
  for (auto& [key, layer] : copy.layers) {
    decompose_layer_components(font, layer, key);
    transform(font, key, layer);
    round_layer_coordinates(layer);
  }
  return {true, insert_glyph(font, std::move(copy))};
}

GeneratedGlyphs make_tabular_figures(Font& font, TaskProgress& progress) {
  std::vector<std::size_t> sources;
  for (const char* name : kFigureNames)
    if (auto i = glyph_index(font, name)) sources.push_back(*i);
  if (sources.empty()) return {};

  OrderedMap<double> targets;
  for (const Master& m : font.masters) {
    double widest_drawn = -1, widest = 0;
    for (std::size_t i : sources) {
      const auto it = font.glyphs[i]->layers.find(m.id);
      if (it == font.glyphs[i]->layers.end()) continue;
      widest = std::max(widest, it->second.width);
      if (drawn(it->second)) widest_drawn = std::max(widest_drawn, it->second.width);
    }
    targets[m.id] = std::round(widest_drawn >= 0 ? std::max(widest_drawn, 0.0) : widest);
  }
  const auto centre = [&](const Font&, std::string_view key, Layer& layer) {
    const auto target = targets.find(key);
    if (target == targets.end()) return;
    const double shift = std::round((target->second - layer.width) / 2);
    transform_layer_outline(layer, Affine{1, 0, 0, 1, shift, 0});
    layer.width = target->second;
  };

  // Worked on a copy, so that a cancel leaves the font as it was.
  Font work = font;
  GeneratedGlyphs out;
  progress.total.store(sources.size());
  for (std::size_t i : sources) {
    if (progress.cancelled()) return {0, true};
    progress.step();
    if (derive_glyph(work, i, "tf", centre).created) ++out.created;
  }
  reindex_glyphs(work);
  font = std::move(work);
  return out;
}

GeneratedGlyphs make_tabular_figures(Font& font) {
  TaskProgress unwatched;
  return make_tabular_figures(font, unwatched);
}

}  // namespace quillora
