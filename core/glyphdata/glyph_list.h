#pragma once
// Glyph lists typed by the user ("a-z A B uni00C4 f_i a.alt") and the glyphs a
// list of code points adds to a font.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/glyphdata/glyph_facts.h"

namespace quillora {

// One entry of a glyph list: a name and the code point it carries, if any.
struct GlyphSpec {
  std::string name;
  std::optional<uint32_t> code_point;

  bool operator==(const GlyphSpec&) const = default;
};

// Reads a typed glyph list: white-space separated ranges ("a-z"), codes
// ("U+00C4", "0x41"), names ("a.alt", "f_i", "Adieresis") and otherwise single
// characters; first appearance wins. Never fails.
std::vector<GlyphSpec> parse_glyph_list(std::string_view text);

// The glyphs that adding `code_points` to a font whose glyphs are `glyphs`
// creates, in order: one per code point that is a character, that no glyph
// carries yet and whose production name is still free (glyphs created earlier
// in the same call count). The caller creates each with its single code point.
std::vector<GlyphSpec> new_glyphs_for_code_points(std::span<const GlyphFacts> glyphs,
                                                  std::span<const uint32_t> code_points);

}  // namespace quillora
