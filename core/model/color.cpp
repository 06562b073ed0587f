/*
 * Builds colour glyphs out of plain ones, rearranges and recolours their layers, and converts
 * colours to and from hexadecimal text. A colour layer holds a glyph name and a palette entry
 * rather than the glyph or the colour, so removing an entry means renumbering layers across the
 * whole font. The splitting functions copy contours into new glyphs under unused names, insert
 * those glyphs, make sure the first palette has an entry 0, and then record the layers. Glyphs are
 * read through their shared handles and go through edit_glyph only when they change, since that
 * call may clone them.
 */
#include "core/model/color.h"

#include <algorithm>
#include <fmt/format.h>

#include "core/model/glyph_set.h"

namespace quillora {

namespace {

std::string no_glyph(Lang lang) { return tr(lang, "glyphe absent", "no such glyph"); }

bool in_selection(const ContourSelection& selection, std::size_t i) { return selection.count(i) != 0; }

// The digit's value 0 to 15, or -1 for any other character.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

// With "A.accent" and "A.accent2" taken, the loop tries 2, then 3, and returns "A.accent3". The
// name is only found, not reserved, so it stays unique only until another glyph is inserted.
std::string unique_glyph_name(const Font& font, std::string_view name) {
  std::string candidate(name);
  for (std::size_t n = 2; glyph_index(font, candidate); ++n) candidate = fmt::format("{}{}", name, n);
  return candidate;
}

// The index must be valid, as it is not checked here. One contour index is tested against every
// layer, so it picks the same shape in each master only where their contours are in the same
// order; an index past a layer's end selects nothing there. Code points are not copied, so the
// source glyph stays the one that is encoded.
Glyph make_layer_glyph(const std::vector<GlyphHandle>& glyphs, std::size_t glyph_index, std::string new_name,
                       const std::function<bool(std::size_t)>& keep_contour, bool keep_components) {
  Glyph out = new_glyph(std::move(new_name));
  for (const auto& [key, source] : glyphs[glyph_index]->layers) {
    Layer& layer = out.layers[key];
    layer.width = source.width;
    layer.ink = source.ink;
    for (std::size_t i = 0; i < source.contours.size(); ++i)
      if (keep_contour(i)) layer.contours.push_back(source.contours[i]);
    if (keep_components) layer.components = source.components;
  }
  return out;
}

void ensure_palette_color(Font& font) {
  if (font.palettes.empty()) font.palettes.emplace_back();
  if (!font.palettes.front().empty()) return;
  // Reached only when the first palette is empty; later palettes get the colour too, at their end
  // if they already hold some.
  for (Palette& palette : font.palettes) palette.push_back(kDefaultPaletteColor);
}

Result<std::pair<std::string, std::string>> make_color_glyph(Font& font, std::size_t glyph_index,
                                                              const ContourSelection& selection,
                                                              bool replace_outlines, Lang lang) {
  if (glyph_index >= font.glyphs.size()) return fail(no_glyph(lang));
  // A copy, because the insertions below can move the glyph list.
  const std::string name = font.glyphs[glyph_index]->name;
  if (!font.glyphs[glyph_index]->color_layers.empty()) return fail(name + tr(lang, " est déjà en couleur", " is already a colour glyph"));
  const std::string base_name = unique_glyph_name(font, name + ".base");
  const std::string accent_name = unique_glyph_name(font, name + ".accent");
  // Base and accent are complementary, so each contour lands in exactly one of them. Only the base
  // takes the components, otherwise they would be drawn twice.
  Glyph base = make_layer_glyph(
      font.glyphs, glyph_index, base_name, [&](std::size_t i) { return !in_selection(selection, i); }, true);
  Glyph accent = make_layer_glyph(
      font.glyphs, glyph_index, accent_name, [&](std::size_t i) { return in_selection(selection, i); }, false);
  insert_glyph(font, std::move(base));
  insert_glyph(font, std::move(accent));
  ensure_palette_color(font);
  // The position is looked up again by name after the insertions. The qualifier is needed because
  // the parameter glyph_index hides the function.
  auto index = quillora::glyph_index(font, name);
  if (!index) return fail(no_glyph(lang));
  // Layers are stored bottom first, so the accent is painted over the base.
  edit_glyph(font, *index).color_layers = {{base_name, kTextColorEntry}, {accent_name, 0}};
  // Must follow the assignment above, since the components are built from the colour layers.
  if (replace_outlines) components_from_color_layers(font, *index);
  reindex_glyphs(font);
  return std::pair{base_name, accent_name};
}

// Unlike make_color_glyph, this accepts a glyph already in colour, so repeated calls stack accents
// named "A.accent", "A.accent2" and so on.
Result<std::string> add_color_layer_from_selection(Font& font, std::size_t glyph_index,
                                                   const ContourSelection& selection, Lang lang) {
  if (glyph_index >= font.glyphs.size()) return fail(no_glyph(lang));
  const std::string name = font.glyphs[glyph_index]->name;
  const std::string accent_name = unique_glyph_name(font, name + ".accent");
  insert_glyph(font, make_layer_glyph(
                         font.glyphs, glyph_index, accent_name,
                         [&](std::size_t i) { return in_selection(selection, i); }, false));
  ensure_palette_color(font);
  // The new glyph is appended, so the colour glyph keeps its position.
  edit_glyph(font, glyph_index).color_layers.push_back({accent_name, 0});
  reindex_glyphs(font);
  return accent_name;
}

Status add_color_layer(Font& font, std::size_t glyph_index, std::string_view layer_glyph, Lang lang) {
  if (glyph_index >= font.glyphs.size()) return fail(no_glyph(lang));
  if (!quillora::glyph_index(font, layer_glyph))
    return fail(fmt::format(fmt::runtime(tr(lang, "le glyphe {} n'existe pas", "glyph {} does not exist")), layer_glyph));
  if (font.glyphs[glyph_index]->name == layer_glyph)
    return fail(std::string(tr(lang, "un glyphe ne peut pas être son propre calque", "a glyph cannot be its own layer")));
  ensure_palette_color(font);
  edit_glyph(font, glyph_index).color_layers.push_back({std::string(layer_glyph), 0});
  return {};
}

// Advance widths are kept. A glyph without colour layers ends up with neither contours nor
// components.
void components_from_color_layers(Font& font, std::size_t glyph_index) {
  if (glyph_index >= font.glyphs.size()) return;
  Glyph& glyph = edit_glyph(font, glyph_index);
  for (auto& [key, layer] : glyph.layers) {
    layer.contours.clear();
    layer.components.clear();
    // Skipping the glyph's own name keeps it from becoming a component of itself.
    for (const ColorLayer& c : glyph.color_layers)
      if (c.glyph != glyph.name) layer.components.push_back(new_component(c.glyph, Affine{}));
  }
}

void move_color_layer(Font& font, std::size_t glyph_index, std::size_t from, std::size_t to) {
  // Read without edit_glyph, so a refused move does not clone a shared glyph. A bad glyph index
  // throws std::out_of_range here.
  const std::size_t count = font.glyphs.at(glyph_index)->color_layers.size();
  if (from >= count || to >= count || from == to) return;
  auto& layers = edit_glyph(font, glyph_index).color_layers;
  ColorLayer moved = std::move(layers[from]);
  layers.erase(layers.begin() + static_cast<std::ptrdiff_t>(from));
  // `to` is the position in the finished list, so it needs no adjustment after the erase: moving 0
  // to 2 in A B C D gives B C D, then B C A D.
  layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
}

void remove_palette_entry(Font& font, std::uint16_t entry) {
  for (Palette& palette : font.palettes)
    if (entry < palette.size()) palette.erase(palette.begin() + entry);
  for (std::size_t g = 0; g < font.glyphs.size(); ++g) {
    const auto& layers = font.glyphs[g]->color_layers;
    // Glyphs with no layer at or above the entry are skipped before edit_glyph, so they stay
    // shared with other copies of the font.
    if (std::none_of(layers.begin(), layers.end(),
                     [&](const ColorLayer& c) { return c.color >= entry && c.color != kTextColorEntry; })) {
      continue;
    }
    // Removing entry 1 turns layer entries 0, 1, 2 into 0, text colour, 1. The text colour is the
    // highest 16-bit value, so it has to be excluded from the decrement explicitly.
    for (ColorLayer& c : edit_glyph(font, g).color_layers) {
      if (c.color == entry) c.color = kTextColorEntry;
      else if (c.color > entry && c.color != kTextColorEntry) --c.color;
    }
  }
}

std::map<std::uint16_t, std::size_t> palette_entry_usage(const Font& font) {
  std::map<std::uint16_t, std::size_t> usage;
  for (const GlyphHandle& g : font.glyphs) {
    // The set merges repeats: a glyph with layers in entries 0, 0 and 1 adds one to each of the
    // two entries.
    std::set<std::uint16_t> entries;
    for (const ColorLayer& c : g->color_layers) entries.insert(c.color);
    for (std::uint16_t e : entries) ++usage[e];
  }
  return usage;
}

std::map<std::string, std::pair<std::size_t, std::uint16_t>, std::less<>> layer_glyph_colors(const Font& font) {
  std::map<std::string, std::pair<std::size_t, std::uint16_t>, std::less<>> colors;
  // emplace leaves an existing key alone, which is what makes the first use win.
  for (std::size_t i = 0; i < font.glyphs.size(); ++i)
    for (const ColorLayer& c : font.glyphs[i]->color_layers) colors.emplace(c.glyph, std::make_pair(i, c.color));
  return colors;
}

std::optional<Rgba> color_layer_color(const Font& font, std::uint16_t entry) {
  if (entry == kTextColorEntry) return std::nullopt;
  if (!font.palettes.empty() && entry < font.palettes[0].size()) return font.palettes[0][entry];
  return Rgba{0, 0, 0, 255};
}

std::vector<std::string> layer_glyph_names(const Font& font) {
  std::set<std::string> names;
  for (const GlyphHandle& g : font.glyphs)
    for (const ColorLayer& c : g->color_layers) names.insert(c.glyph);
  return {names.begin(), names.end()};
}

bool has_color_glyphs(const Font& font) {
  return std::any_of(font.glyphs.begin(), font.glyphs.end(),
                     [](const GlyphHandle& g) { return !g->color_layers.empty(); });
}

std::optional<Rgba> parse_hex_color(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  while (!text.empty() && text.front() == '#') text.remove_prefix(1);
  // Spaces are trimmed before the "#" signs, so a space between "#" and the digits still counts as
  // a character and makes the text fail.
  if (text.size() != 3 && text.size() != 6 && text.size() != 8) return std::nullopt;
  std::vector<int> digits;
  for (char c : text) {
    const int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    digits.push_back(d);
  }
  // Joins two digits: "4a" gives 16 · 4 + 10 = 74. Only for 6 or 8 digits, as with 3 it would read
  // past the end.
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(16 * digits[2 * i] + digits[2 * i + 1]); };
  // Multiplying by 17 doubles the digit, 16d + d: "f80" gives 255, 136, 0, the same as "ff8800".
  if (text.size() == 3) {
    return Rgba{static_cast<std::uint8_t>(digits[0] * 17), static_cast<std::uint8_t>(digits[1] * 17),
                static_cast<std::uint8_t>(digits[2] * 17), 255};
  }
  return Rgba{byte(0), byte(1), byte(2), text.size() == 8 ? byte(3) : std::uint8_t{255}};
}

// The short three-digit form is not produced, and parse_hex_color reads the result back to the
// same colour.
std::string format_hex_color(const Rgba& color) {
  if (color.a == 255) return fmt::format("#{:02x}{:02x}{:02x}", color.r, color.g, color.b);
  return fmt::format("#{:02x}{:02x}{:02x}{:02x}", color.r, color.g, color.b, color.a);
}

}  // namespace quillora
