#pragma once
// Colour glyphs and palettes: making a glyph a stack of coloured layer glyphs,
// rearranging its layers, editing palettes, and the text form of a colour.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/lang_text.h"
#include "base/result.h"
#include "core/model/font.h"

namespace quillora {

// Contour indices of a glyph, applied alike to every layer (master) of it.
using ContourSelection = std::set<std::size_t>;

// The colour added to an empty first palette: #4ade80.
inline constexpr Rgba kDefaultPaletteColor = {0x4A, 0xDE, 0x80, 0xFF};

// Splits the glyph into a base layer glyph (the contours outside the selection
// and the components, drawn in the text colour) and an accent layer glyph (the
// selected contours, entry 0), adds both, and makes the glyph a colour glyph
// of those two layers. With `replace_outlines` the glyph's own outlines become
// components of its layers. Returns (base, accent), or the refusal worded in
// the language (no such glyph, a glyph already in colour) with the font
// unchanged.
Result<std::pair<std::string, std::string>> make_color_glyph(Font& font, std::size_t glyph_index,
                                                              const ContourSelection& selection,
                                                              bool replace_outlines, Lang lang);

// Adds a glyph of the selected contours (name + ".accent", made unique) and
// appends it as a colour layer in entry 0; the glyph's outlines stay.
Result<std::string> add_color_layer_from_selection(Font& font, std::size_t glyph_index,
                                                   const ContourSelection& selection, Lang lang);

// Appends an existing glyph as a colour layer in entry 0.
Status add_color_layer(Font& font, std::size_t glyph_index, std::string_view layer_glyph, Lang lang);

// In every layer of the glyph: no contours, and one identity component per
// colour layer (those naming the glyph itself skipped), in layer order.
void components_from_color_layers(Font& font, std::size_t glyph_index);

// Moves the colour layer at `from` to `to`; nothing when either lies outside
// the list or they are equal.
void move_color_layer(Font& font, std::size_t glyph_index, std::size_t from, std::size_t to);

// Removes the entry from every palette long enough to have it; its layers
// switch to the text colour and layers of higher entries move down by one.
void remove_palette_entry(Font& font, std::uint16_t entry);

// Gives the font a palette when it has none, and #4ade80 to every palette when
// the first is empty.
void ensure_palette_color(Font& font);

// Entry (the text colour included) → number of glyphs using it, each glyph
// counted once per entry.
std::map<std::uint16_t, std::size_t> palette_entry_usage(const Font& font);

// Layer glyph name → the index of the glyph first using it and the entry that
// use gives it, glyphs in order, layers in order.
std::map<std::string, std::pair<std::size_t, std::uint16_t>, std::less<>> layer_glyph_colors(const Font& font);

// The colour an entry gives a colour layer: none for the text colour, the
// first palette's colour, black for an entry that palette lacks.
std::optional<Rgba> color_layer_color(const Font& font, std::uint16_t entry);

// The names of every glyph used as a colour layer, sorted bytewise, each once.
std::vector<std::string> layer_glyph_names(const Font& font);

bool has_color_glyphs(const Font& font);

// The name when no glyph has it, else the name followed by 2, 3, … (the first
// free one).
std::string unique_glyph_name(const Font& font, std::string_view name);

// A new glyph named `new_name` with, under every layer key of the source, the
// source's width and ink brush, the contours whose index passes `keep_contour`
// and the components only when `keep_components`.
Glyph make_layer_glyph(const std::vector<GlyphHandle>& glyphs, std::size_t glyph_index, std::string new_name,
                       const std::function<bool(std::size_t)>& keep_contour, bool keep_components);

// "#rrggbb" or "#rrggbbaa", 3, 6 or 8 hexadecimal digits after any number of
// leading "#", white space trimmed; anything else gives nothing.
std::optional<Rgba> parse_hex_color(std::string_view text);
// "#" and lowercase hexadecimal red, green, blue, and alpha unless it is 255.
std::string format_hex_color(const Rgba& color);

}  // namespace quillora
