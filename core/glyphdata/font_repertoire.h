#pragma once
// The repertoire lookups asked of an open font: a glyph's script and category,
// the glyph playing the role of a name, adding the glyphs of code points, and
// language coverage.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/glyphdata/categories.h"
#include "core/glyphdata/glyph_facts.h"
#include "core/glyphdata/glyph_names.h"
#include "core/glyphdata/langues/languages.h"
#include "core/model/font.h"

namespace quillora {

// A layer holds something to show: a contour or a component.
bool layer_is_drawn(const Layer& layer);
// Some layer of the glyph is drawn.
bool glyph_is_drawn(const Glyph& glyph);
// Whether the named glyph exists and its layer under the key is drawn.
bool glyph_layer_drawn(const Font& font, std::string_view name, std::string_view layer_key);

// One entry per glyph, in glyph order. The entries borrow the font's names and
// code points: use them before the font changes.
std::vector<GlyphFacts> glyph_facts(const Font& font);

CharScript glyph_script(const Glyph& glyph);
// From the glyph's code points, else its name, else its compiled class.
GlyphCategory glyph_category(const Glyph& glyph);
// A letter: Upper or Lower, or a letter without case (Hebrew, Arabic, CJK…).
bool glyph_is_letter(const Glyph& glyph);

// The name itself when the font has a glyph of that name, else the name of the
// first glyph carrying the character the name stands for; none otherwise.
std::optional<std::string> resolve_glyph_name(const Font& font, std::string_view name);

// Creates an empty glyph, with an empty layer per master, for every code point
// that new_glyphs_for_code_points admits, and returns how many were added.
std::size_t add_glyphs_for_code_points(Font& font, std::span<const uint32_t> code_points);

std::vector<uint32_t> font_missing_language_chars(const Font& font, const Language& language);
std::vector<uint32_t> undrawn_language_chars(const Font& font, const Language& language);
std::vector<LanguageCoverage> language_coverage_report(const Font& font);
std::vector<std::pair<const Language*, std::vector<uint32_t>>> language_missing_report(const Font& font);

}  // namespace quillora
