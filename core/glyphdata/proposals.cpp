/*
 * Finds a drawing for a glyph by trying several sources in turn, and measures reference fonts so
 * that they can be one of them. propose_glyph runs the chain: each source returns nothing when it
 * cannot serve, and the next is tried. A reference font goes through measure_reference_font once;
 * its heights then give the scale and its stems the weight for each glyph taken from it. The
 * results are new layers, so the caller decides whether to store them.
 */
#include "core/glyphdata/proposals.h"

#include <cmath>

#include "core/binary/name_table.h"
#include "core/binary/sfnt.h"
#include "core/binary/shaping.h"
#include "core/glyphdata/categories.h"
#include "core/glyphdata/glyph_names.h"
#include "core/glyphdata/recipes.h"
#include "core/glyphdata/stems.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/outline/component_snap.h"
#include "core/outline/decompose.h"
#include "core/outline/overlap.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

// The first assigned code point wins; the glyph name is consulted only for a glyph without code
// points.
std::optional<uint32_t> glyph_char(const Glyph& glyph) {
  if (!glyph.unicodes.empty()) return glyph.unicodes.front();
  return char_of_glyph_name(glyph.name);
}

bool has_outline(const Font& font, std::string_view name, std::string_view master_id) {
  return !glyph_outline(font, name, master_id).empty();
}

const Layer* layer_under(const Glyph& glyph, std::string_view key) {
  auto it = glyph.layers.find(std::string(key));
  return it == glyph.layers.end() ? nullptr : &it->second;
}

// Builds the layer from components rather than contours. Every part must have an outline in this
// master, since a single missing accent would leave an incomplete letter.
std::optional<GlyphProposal> composed(const Font& font, std::string_view master_id, uint32_t cp) {
  const std::optional<Recipe> recipe = font_recipe(font, cp);
  if (!recipe || recipe->empty()) return std::nullopt;
  for (const std::string& part : *recipe) {
    if (!has_outline(font, part, master_id)) return std::nullopt;
  }
  const Glyph* base = glyph_by_name(font, recipe->front());
  const Layer* base_layer = base ? layer_under(*base, master_id) : nullptr;
  if (!base_layer) return std::nullopt;
  GlyphProposal p;
  // All parts start at the origin with an identity transform; the snapping that follows moves them
  // to their anchors.
  for (const std::string& part : *recipe) p.layer.components.push_back(new_component(part, Affine{}));
  snap_components_to_anchors(font, p.layer, master_id);
  // The composite takes the advance and anchors of its base, the first part of the recipe, so an
  // accent does not widen the letter.
  p.layer.width = base_layer->width;
  p.layer.anchors = base_layer->anchors;
  p.source = {GhostSource::Kind::Composed, {}, 0};
  return p;
}

// One row per derivable letter: the glyph wanted, the letter it is made from, and whether to
// mirror that letter or give it a half-turn.
struct Turn {
  char glyph;
  char source;
  bool mirror;
};
constexpr Turn kTurns[] = {{'b', 'd', true}, {'d', 'b', true}, {'p', 'q', true},
                           {'q', 'p', true}, {'n', 'u', false}, {'u', 'n', false}};

std::optional<GlyphProposal> turned(const Font& font, const Master& master, std::string_view name) {
  if (name.size() != 1) return std::nullopt;
  for (const Turn& t : kTurns) {
    if (name[0] != t.glyph) continue;
    const std::string source(1, t.source);
    const Glyph* glyph = glyph_by_name(font, source);
    const Layer* layer = glyph ? layer_under(*glyph, master.id) : nullptr;
    if (!layer || !has_outline(font, source, master.id)) return std::nullopt;
    GlyphProposal p;
    p.layer = *layer;
    // Components are resolved into contours first, so the transform and the reversal below reach
    // the whole drawing. This works on the copied layer and leaves the source letter untouched.
    if (!decompose_layer_components(font, p.layer, master.id)) return std::nullopt;
    // The copied anchors mark positions on the source letter and would be wrong once the outline
    // is flipped or turned.
    p.layer.anchors.clear();
    const double w = layer->width;
    // A mirror flips about x = w/2; a half-turn rotates about (w/2, xh/2).
    const Affine transform = t.mirror ? Affine{-1, 0, 0, 1, w, 0} : Affine{-1, 0, 0, -1, w, master.x_height};
    // With w = 500 and an x-height of 480, the point (120, 0) goes to (380, 0) when mirrored and
    // to (380, 480) when turned.
    transform_layer_outline(p.layer, transform);
    // A mirror reverses the direction in which contours run, so they are reversed back; a
    // half-turn keeps the direction.
    if (t.mirror) {
      for (Contour& c : p.layer.contours) reverse_contour(c);
    }
    round_layer_coordinates(p.layer);
    p.source = {t.mirror ? GhostSource::Kind::Mirror : GhostSource::Kind::Rotated, source, 0};
    return p;
  }
  return std::nullopt;
}

// Rejects the space, the control ranges on both sides of ASCII and other white space, which have
// no shape to propose.
bool drawable(uint32_t cp) {
  if (cp <= 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;
  return !unicode::is_white_space(static_cast<char32_t>(cp));
}

std::optional<GlyphProposal> from_reference(const Font& font, const Master& master, const Glyph& glyph,
                                            const ReferenceProfile& reference, StemArgument stem) {
  std::optional<double> font_stem;
  if (stem.kind == StemArgument::Kind::Known) font_stem = stem.value;
  if (stem.kind == StemArgument::Kind::Measure) font_stem = measure_stem_width(font, master.id);
  const std::optional<uint32_t> cp = glyph_char(glyph);
  if (!cp || !drawable(*cp)) return std::nullopt;
  // Lower-case letters are scaled by x-height and everything else by cap height, so each meets the
  // matching line of the master. A master x-height of 450 against a reference of 500 gives 0.9.
  // The floor of 1.0 prevents a division by zero.
  const double scale = glyph_category_of(glyph.name, glyph.unicodes) == GlyphCategory::Lower
                           ? master.x_height / std::max(reference.x_height, 1.0)
                           : master.cap_height / std::max(reference.cap_height, 1.0);
  // Without a known or measured stem the weight stays at 400.
  const float weight = font_stem ? weight_for_stem(reference.stems, *font_stem, scale) : 400.0f;
  auto outline = reference_glyph_outline(reference.font, static_cast<char32_t>(*cp), weight);
  if (!outline) return std::nullopt;
  GlyphProposal p;
  p.layer.width = std::round(scale * outline->second);
  p.layer.contours = contours_from_path(transformed_path(outline->first, Affine{scale, 0, 0, scale, 0, 0}));
  for (Contour& c : p.layer.contours) reverse_contour(c);
  // The direction is corrected separately only when remove_overlap returns false.
  if (!remove_overlap(p.layer)) correct_contour_direction(p.layer);
  // Rounding comes last, because scaling and overlap removal can both produce fractional
  // coordinates.
  round_layer_coordinates(p.layer);
  p.source = {GhostSource::Kind::Reference, {}, weight};
  return p;
}

}  // namespace

std::optional<GlyphProposal> propose_glyph(const Font& font, std::string_view master_id, std::string_view glyph_name,
                                           const ReferenceProfile* reference, StemArgument stem, bool replace) {
  const Glyph* glyph = glyph_by_name(font, glyph_name);
  if (!glyph) return std::nullopt;
  if (!replace) {
    const Layer* layer = layer_under(*glyph, master_id);
    // A layer counts as drawn once it has a contour or a component; one with only a width or
    // anchors may still get a proposal.
    if (layer && (!layer->contours.empty() || !layer->components.empty())) return std::nullopt;
  }
  for (const ScanGlyph& scan : font.scans) {
    if (scan.name == glyph_name) return GlyphProposal{scan.layer, {GhostSource::Kind::SpecimenScan, {}, 0}};
  }
  if (const std::optional<uint32_t> cp = glyph_char(*glyph)) {
    if (auto p = composed(font, master_id, *cp)) return p;
  }
  const Master* master = master_by_id(font, master_id);
  if (!master) return std::nullopt;
  if (auto p = turned(font, *master, glyph_name)) return p;
  if (reference) return from_reference(font, *master, *glyph, *reference, stem);
  return std::nullopt;
}

// Picks one of the measured weights and does not interpolate. With stems 60 at 300 and 80 at 400,
// scale 0.5 and a wanted stem of 38, the scaled stems are 30 and 40, so the result is 400. For a
// wanted stem of 35 both are 5 away, and the strict comparison keeps the earlier entry, 300.
float weight_for_stem(const std::vector<std::pair<float, double>>& stems, double stem, double scale) {
  if (stems.empty()) return 400;
  const std::pair<float, double>* best = &stems.front();
  for (const auto& entry : stems) {
    if (std::abs(entry.second * scale - stem) < std::abs(best->second * scale - stem)) best = &entry;
  }
  return best->first;
}

std::optional<std::pair<Path, double>> reference_glyph_outline(const LoadedFont& font, char32_t c, float weight) {
  std::string text;
  unicode::append_utf8(text, c);
  // The same location serves shaping and outline, so the advance and the drawing belong to the
  // same weight.
  const std::vector<AxisSetting> location = {{"wght", weight}};
  const std::vector<ShapedGlyph> glyphs = shape_run(font, text, {{"liga", false}, {"calt", false}}, location);
  if (glyphs.empty() || glyphs.front().glyph_id == 0) return std::nullopt;
  Path outline = compiled_glyph_path(font, glyphs.front().glyph_id, location);
  if (outline.empty()) return std::nullopt;
  return std::pair{std::move(outline), glyphs.front().x_advance};
}

namespace {

// The top of the first of the characters that has an outline at weight 400.
std::optional<double> outline_top(const LoadedFont& font, std::initializer_list<char32_t> chars) {
  for (char32_t c : chars) {
    if (auto outline = reference_glyph_outline(font, c, 400)) {
      if (auto box = path_bounds(outline->first)) return box->y_max;
    }
  }
  return std::nullopt;
}

// An OS/2 height of version 2 or later, when above 0.
std::optional<double> os2_height(ByteView font, size_t offset) {
  const auto os2 = find_sfnt_table(font, make_tag("OS/2"));
  // The range check must come before the version is read: a table too short for the field is
  // rejected before its data is touched.
  if (!os2 || !range_inside(offset, 2, os2->size()) || load_u16(os2->data()) < 2) return std::nullopt;
  const int16_t v = static_cast<int16_t>(load_u16(os2->data() + offset));
  if (v <= 0) return std::nullopt;
  return v;
}

}  // namespace

std::optional<ReferenceProfile> measure_reference_font(Bytes bytes) {
  // The reader's message is not kept: an unreadable font measures as nothing.
  auto loaded = load_binary_font(std::move(bytes), Lang::Fr);
  if (!loaded) return std::nullopt;
  ReferenceProfile p;
  p.font = std::move(*loaded);
  // The view is taken after the move, from the font the profile now holds, and not from the
  // emptied loader result.
  const ByteView data = p.font.data();
  p.family = name_table_string(data, 16).value_or(name_table_string(data, 1).value_or("référence"));
  p.licence = name_table_string(data, 13).value_or("");
  p.licence_url = name_table_string(data, 14).value_or("");
  p.copyright = name_table_string(data, 0).value_or("");
  constexpr size_t kXHeight = 86, kCapHeight = 88;
  std::optional<double> cap = os2_height(data, kCapHeight);
  if (!cap) cap = outline_top(p.font, {U'H', U'I'});
  std::optional<double> x = os2_height(data, kXHeight);
  if (!x) x = outline_top(p.font, {U'x', U'z'});
  if (!cap || !x) return std::nullopt;
  p.cap_height = *cap;
  p.x_height = *x;
  const bool variable = std::any_of(p.font.axis_ranges.begin(), p.font.axis_ranges.end(),
                                    [](const AxisRange& a) { return a.tag == "wght"; });
  const std::vector<float> weights =
      variable ? std::vector<float>{100, 200, 300, 400, 500, 600, 700, 800, 900} : std::vector<float>{400};
  // Ascending weights keep the stems sorted, which weight_for_stem relies on to prefer the lighter
  // one on a tie. A weight whose "l" cannot be outlined or measured is left out, so the list may
  // end up empty.
  for (float w : weights) {
    auto l = reference_glyph_outline(p.font, U'l', w);
    if (!l) continue;
    if (auto stem = stem_at_height(l->first, p.x_height / 2)) p.stems.emplace_back(w, *stem);
  }
  return p;
}

FontLicence reference_licence_kind(const ReferenceProfile& profile) {
  return classify_font_licence(profile.licence, profile.licence_url, profile.copyright);
}

std::string font_licence_label(const ReferenceProfile& profile, Lang lang) {
  return font_licence_text(reference_licence_kind(profile), lang);
}

}  // namespace quillora
