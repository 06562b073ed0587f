/*
 * Takes a glyph's filled contours in one master, runs an effect on them and writes the outcome
 * back to the layer. The two public entries differ in their starting drawing: one decomposes the
 * components into it and then drops them, the other leaves them out and keeps them on the layer.
 * Both go through apply_to, and the font is changed only in write_effect_result, once a usable
 * result exists.
 */
#include "core/effects/apply.h"

#include <algorithm>

#include "core/effects/generate.h"
#include "core/model/outline.h"
#include "core/outline/decompose.h"
#include "core/stroke/segments.h"

namespace quillora {
namespace {

const Layer* master_layer(const Font& font, std::size_t glyph, std::string_view master) {
  if (glyph >= font.glyphs.size()) return nullptr;
  const Glyph& g = *font.glyphs[glyph];
  auto it = g.layers.find(master);
  return it == g.layers.end() ? nullptr : &it->second;
}

bool any_closed(const std::vector<Contour>& contours) {
  return std::any_of(contours.begin(), contours.end(), [](const Contour& c) { return c.closed; });
}

// The layer's filled contours once its components are decomposed or left out.
std::vector<Contour> filled_drawing(const Layer& layer) {
  if (layer.ink) {
    // The installed inking turns the strokes into filled outlines.
    const std::vector<Contour> inked = contours_from_path(layer_outline_path(layer));
    return retain_closed_contours(inked);
  }
  return retain_closed_contours(layer.contours);
}

}  // namespace

std::vector<Contour> glyph_filled_contours(const Font& font, std::size_t glyph, std::string_view master,
                                           bool from_background) {
  const Layer* layer = master_layer(font, glyph, master);
  if (!layer) return {};
  // A background holding only open contours is still chosen here, and then yields an empty
  // drawing.
  if (from_background && !layer->background.empty()) return retain_closed_contours(layer->background);
  // Decomposing rewrites the layer it is given, so it works on a copy and the font stays as it
  // was.
  Layer copy = *layer;
  // A tree too large to decompose would lose its components on writing.
  if (!decompose_layer_components(font, copy, master)) return {};
  return filled_drawing(copy);
}

bool has_own_drawing(const Layer& layer, bool from_background) {
  // With ink, open contours count too, since inking turns them into filled outlines.
  const bool own = layer.ink ? !layer.contours.empty() : any_closed(layer.contours);
  // A closed background alone does not qualify a layer whose only drawing is its components; it
  // does when there are none.
  if (from_background && any_closed(layer.background)) return own || layer.components.empty();
  return own;
}

std::vector<Contour> glyph_own_filled_contours(const Font& font, std::size_t glyph, std::string_view master,
                                               bool from_background) {
  const Layer* layer = master_layer(font, glyph, master);
  if (!layer || !has_own_drawing(*layer, from_background)) return {};
  if (from_background && any_closed(layer->background)) return retain_closed_contours(layer->background);
  Layer copy = *layer;
  copy.components.clear();
  return filled_drawing(copy);
}

bool write_effect_result(Font& font, std::size_t glyph, std::string_view master,
                         std::vector<Contour> original, std::vector<Contour> result, bool keep_components) {
  // The refusals come before edit(), so a refused result leaves the glyph untouched.
  if (original.empty() || result.empty()) return false;
  if (!master_layer(font, glyph, master)) return false;
  Glyph& g = font.glyphs[glyph].edit();
  Layer& layer = g.layers.find(master)->second;
  layer.background = std::move(original);
  layer.contours = std::move(result);
  if (!keep_components) layer.components.clear();
  // If the ink stayed, filled_drawing would treat the finished contours as strokes and outline
  // them again.
  layer.ink.reset();
  return true;
}

namespace {

bool apply_to(Font& font, std::size_t glyph, std::string_view master, const EffectParams& params,
              std::vector<Contour> original, bool keep_components) {
  // A non-empty original also proves that the glyph index is valid, which the indexing on the next
  // line relies on.
  if (original.empty()) return false;
  const EffectParams drifted = vary_effect_params(params, font.glyphs[glyph]->name);
  EffectResult r = generate_effect(original, drifted);
  if (r.status != EffectStatus::Applied) return false;
  return write_effect_result(font, glyph, master, std::move(original), std::move(r.contours), keep_components);
}

}  // namespace

bool apply_effect(Font& font, std::size_t glyph, std::string_view master, const EffectParams& params,
                  bool from_background) {
  // The original already contains the decomposed components, so keeping them would draw them
  // twice.
  return apply_to(font, glyph, master, params, glyph_filled_contours(font, glyph, master, from_background), false);
}

bool apply_effect_to_own_drawing(Font& font, std::size_t glyph, std::string_view master, const EffectParams& params,
                                 bool from_background) {
  return apply_to(font, glyph, master, params, glyph_own_filled_contours(font, glyph, master, from_background), true);
}

}  // namespace quillora
