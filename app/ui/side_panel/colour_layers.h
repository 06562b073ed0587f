#pragma once
// The Colour section of the glyph inspector: the colour layers of the active
// glyph with their order, colours and actions, the line of a glyph that is
// another's layer, and the form that makes a monochrome glyph a colour glyph.
// The texts are pure functions so that tests read them without a frame.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/shell/settings.h"
#include "core/model/color.h"
#include "core/model/font.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

// "Texte" / "Text" for 0xFFFF; "0 · #4ade80" inside the first palette;
// "3 · ?" beyond it.
std::string color_layer_label(Lang lang, const quillora::Palette& first_palette, std::uint16_t entry);
// "3 contours · 1 composant", "0 contour" / "0 contours": the counts of the
// glyph's layer in the current master.
std::string outline_counts_text(Lang lang, std::size_t contours, std::size_t components);

// The two rows of the colour-glyph form: what goes to the accent and to the
// base, and the names they will get.
struct ColourGlyphPlan {
  std::string base_name, accent_name;
  std::string selection_line, accent_line;  // "The selection (0 contours)", "→ A.accent · colour 0"
  std::string rest_line, base_line;         // "The rest (2 contours, 1 component)", "→ A.base · Text"
};
ColourGlyphPlan colour_glyph_plan(Lang lang, const Font& font, std::size_t glyph, std::size_t selected,
                                  std::size_t contours, std::size_t components);

// The contours holding a selected node, when the Edit view shows the glyph;
// empty otherwise.
ContourSelection colour_contour_selection(const AppState& state, std::size_t glyph);

// The glyph whose colour layers first name `name` (glyphs in order, layers in
// order) and the entry it is painted in.
struct LayerParent {
  std::size_t glyph = 0;
  std::uint16_t entry = 0;
};
std::optional<LayerParent> colour_layer_parent(const Font& font, std::string_view name);

// The section body for the active glyph, drawn while its header is open.
void colour_layers_section(AppState& state, std::size_t glyph);

}  // namespace quillora::ui
