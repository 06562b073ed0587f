#pragma once
// Sample texts for fonts that draw another script than Latin: a sentence in
// the script the font covers best (Arabic, Hebrew, Greek, Cyrillic), or the
// font's own letters, and the replacement of a preview text the font cannot
// show.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/glyph.h"
#include "base/lang_text.h"

namespace quillora {

struct Font;

struct ScriptSample {
  std::string text;
  std::vector<uint32_t> letters;  // of the font, in the sample's script, ascending
  std::string name_fr;
  std::string name_en;

  const std::string& name(Lang lang) const { return (lang == Lang::En) ? name_en : name_fr; }
};

struct ScriptRow {
  uint32_t low = 0;  // inclusive range
  uint32_t high = 0;
  const char* name_fr = "";
  const char* name_en = "";
  const char* sentence = "";
};

// The row with the most code points in its range (a later row wins a tie),
// and that count.
std::pair<const ScriptRow*, size_t> best_script(std::span<const ScriptRow> rows, std::span<const uint32_t> code_points);
std::vector<uint32_t> letters_in_range(std::span<const uint32_t> code_points, uint32_t low, uint32_t high);
// The code points above U+007F that are alphabetic, in order.
std::vector<uint32_t> non_ascii_letters(std::span<const uint32_t> code_points);
// Consecutive groups of `size` letters, each as UTF-8 text (the last may be
// shorter), at most `max_groups` of them.
std::vector<std::string> letter_groups(std::span<const uint32_t> letters, size_t size,
                                       size_t max_groups = SIZE_MAX);

// The sample for the exported glyphs' code points; none for a Latin font
// (20 ASCII letters or more) or a font without letters beyond ASCII.
std::optional<ScriptSample> script_sample_text(std::span<const GlyphHandle> glyphs);

// A replacement for a text of which the font maps no letter: the sample
// text, with a line of the sample's first 40 letters in groups of 8 when the
// text does not hold that line already. None when a letter has a glyph or
// the font has no sample.
std::optional<std::string> script_sample_fallback(std::string_view text, const Font& font);

}  // namespace quillora
