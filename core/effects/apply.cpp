#include "core/effects/apply.h"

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

}  // namespace

std::vector<Contour> glyph_filled_contours(const Font& font, std::size_t glyph, std::string_view master,
                                           bool from_background) {
  const Layer* layer = master_layer(font, glyph, master);
  if (!layer) return {};
  if (from_background && !layer->background.empty()) return retain_closed_contours(layer->background);
  Layer copy = *layer;
  // A tree too large to decompose would lose its components on writing.
  if (!decompose_layer_components(font, copy, master)) return {};
  if (copy.ink) {
    // The installed inking turns the strokes into filled outlines.
    const std::vector<Contour> inked = contours_from_path(layer_outline_path(copy));
    return retain_closed_contours(inked);
  }
  return retain_closed_contours(copy.contours);
}

bool write_effect_result(Font& font, std::size_t glyph, std::string_view master,
                         std::vector<Contour> original, std::vector<Contour> result) {
  if (original.empty() || result.empty()) return false;
  if (!master_layer(font, glyph, master)) return false;
  Glyph& g = font.glyphs[glyph].edit();
  Layer& layer = g.layers.find(master)->second;
  layer.background = std::move(original);
  layer.contours = std::move(result);
  layer.components.clear();
  layer.ink.reset();
  return true;
}

bool apply_effect(Font& font, std::size_t glyph, std::string_view master, const EffectParams& params,
                  bool from_background) {
  std::vector<Contour> original = glyph_filled_contours(font, glyph, master, from_background);
  if (original.empty()) return false;
  const EffectParams drifted = vary_effect_params(params, font.glyphs[glyph]->name);
  EffectResult r = generate_effect(original, drifted);
  if (r.status != EffectStatus::Applied) return false;
  return write_effect_result(font, glyph, master, std::move(original), std::move(r.contours));
}

}  // namespace quillora
