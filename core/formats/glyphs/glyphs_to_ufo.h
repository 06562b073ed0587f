#pragma once
// What a Glyphs source gives its UFO sources beyond the model's fields: the
// layers the model has no kind for (backups and other named layers), which
// become UFO layers of their master, and the anchors its components attach
// to, which go into the component info of the glyph's lib.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/font.h"
#include "core/model/glyph.h"
#include "ufo/designspace.h"

namespace quillora {

// The glyph's kept layers of the master `master_id` that are neither a
// master's nor an intermediate one, each with its name, in file order.
std::vector<std::pair<std::string, Layer>> glyphs_other_layers(const Glyph& glyph, std::string_view master_id);

// A Glyphs source's bracket layers (alternate drawings of a glyph from a
// value of the first axis on, or below it) as glyphsLib gives them to the
// sources it makes: each alternate a glyph of its own in every master, named
// "a.BRACKET.500" (from 500 on) or "a.REV_BRACKET.400" (below 400), a master
// without the layer lending its own drawing; and designspace rules on the
// first axis that substitute them, one per range of the axis between a
// glyph's crossovers ("BRACKET.500.900"), in design values. A layer bounded on
// both sides or on another axis, which glyphsLib refuses, is left out.
struct GlyphsBracketGlyph {
  std::string name;  // "a.BRACKET.500"
  std::size_t glyph = 0;  // the index of the glyph it alternates with
  // One per master, in master order: its drawing and the name of the layer it
  // comes from (empty where the master lends its own).
  std::vector<std::pair<Layer, std::string>> layers;
};
struct GlyphsBrackets {
  std::vector<GlyphsBracketGlyph> glyphs;
  std::vector<ufo::DsRule> rules;
};
GlyphsBrackets glyphs_bracket_glyphs(const Font& font);
// The font with those alternates as glyphs of its own (at the end, kerning as
// their glyphs do) and those rules among its rules (in user values), as an
// instance is built from them; none when the font has no bracket layers.
std::optional<Font> font_with_bracket_alternates(const Font& font);

// Per component of the layer, the anchor the Glyphs source attaches it to
// ("top_2"), or the empty text; empty when the layer's components are no
// longer those the source gave.
std::vector<std::string> glyphs_component_anchors(const Layer& layer);

// The axes along which a Glyphs source's masters do not vary, which the
// model has none for, into the designspace of its masters as the reading
// found a variable font of the source spans them (as glyphsLib gives them to
// fontmake), each in its place among the axes; the masters, intermediate
// layers and instances located on it. `doc` holds the font's masters first
// among its sources and its instances in order.
void add_glyphs_flat_axes(ufo::Designspace& doc, const Font& font);

}  // namespace quillora
