#pragma once
// What a Glyphs source gives its UFO sources beyond the model's fields: the
// layers the model has no kind for (backups and other named layers), which
// become UFO layers of their master, and the anchors its components attach
// to, which go into the component info of the glyph's lib.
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
