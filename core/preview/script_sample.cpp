/*
 * Picks sample text from the code points a font's exported glyphs carry. These are gathered,
 * sorted and made unique, then tested in turn: enough ASCII letters means no sample, a well
 * covered script gives its fixed sentence, and otherwise the font's own letters are strung
 * together. The fallback function first checks that the preview text has no letter the font maps,
 * and only then asks for a sample.
 */
#include "core/preview/script_sample.h"

#include <algorithm>

#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

// The order matters, as best_script lets a later row win a tie. Static storage keeps the returned
// row pointer valid.
constexpr ScriptRow kScriptRows[] = {
    {0x0620, 0x064A, "Écriture arabe", "Arabic script",
     "نص حكيم له سر قاطع وذو شأن عظيم مكتوب على ثوب أخضر ومغلف بجلد أزرق"},
    {0x05D0, 0x05EA, "Écriture hébraïque", "Hebrew script", "דג סקרן שט בים מאוכזב ולפתע מצא חברה"},
    {0x0391, 0x03C9, "Écriture grecque", "Greek script", "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία"},
    {0x0410, 0x044F, "Écriture cyrillique", "Cyrillic script",
     "Съешь же ещё этих мягких французских булок, да выпей чаю"},
};

constexpr size_t kLatinLetters = 20;
// Below this count the script's sentence is not used and the font's own non-ASCII letters are
// shown instead.
constexpr size_t kScriptMinimum = 10;

bool is_ascii_letter(uint32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Surrogates are excluded because they are not characters and have no valid UTF-8 form.
bool is_scalar(uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

}  // namespace

std::pair<const ScriptRow*, size_t> best_script(std::span<const ScriptRow> rows, std::span<const uint32_t> code_points) {
  const ScriptRow* best = nullptr;
  size_t count = 0;
  for (const ScriptRow& row : rows) {
    const size_t n = size_t(std::count_if(code_points.begin(), code_points.end(),
                                          [&](uint32_t c) { return c >= row.low && c <= row.high; }));
    // If there are rows, one is returned even when nothing falls in its range, so callers must
    // look at the count. Counts of 12, 12 and 3 select the second row.
    if (!best || n >= count) {
      best = &row;
      count = n;
    }
  }
  return {best, count};
}

std::vector<uint32_t> letters_in_range(std::span<const uint32_t> code_points, uint32_t low, uint32_t high) {
  std::vector<uint32_t> out;
  for (uint32_t c : code_points)
    if (c >= low && c <= high) out.push_back(c);
  return out;
}

std::vector<uint32_t> non_ascii_letters(std::span<const uint32_t> code_points) {
  std::vector<uint32_t> out;
  for (uint32_t c : code_points)
    if (c > 0x7F && is_scalar(c) && unicode::is_alphabetic(char32_t(c))) out.push_back(c);
  return out;
}

std::vector<std::string> letter_groups(std::span<const uint32_t> letters, size_t size, size_t max_groups) {
  std::vector<std::string> out;
  // A zero step would never advance the loop below.
  if (size == 0) return out;
  for (size_t i = 0; i < letters.size() && out.size() < max_groups; i += size) {
    std::string group;
    // Twelve letters in groups of 5 give groups of 5, 5 and 2.
    for (size_t j = i; j < std::min(i + size, letters.size()); ++j) unicode::append_utf8(group, char32_t(letters[j]));
    out.push_back(std::move(group));
  }
  return out;
}

namespace {

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : " ") + p;
  return out;
}

}  // namespace

std::optional<ScriptSample> script_sample_text(std::span<const GlyphHandle> glyphs) {
  std::vector<uint32_t> code_points;
  for (const GlyphHandle& g : glyphs) {
    if (!g->export_) continue;
    for (uint32_t c : g->unicodes)
      if (is_scalar(c)) code_points.push_back(c);
  }
  std::sort(code_points.begin(), code_points.end());
  // A code point carried by several glyphs must count once towards the thresholds. Sorting first
  // is what lets unique find the duplicates, and it also puts the sample's letters in ascending
  // order.
  code_points.erase(std::unique(code_points.begin(), code_points.end()), code_points.end());
  if (size_t(std::count_if(code_points.begin(), code_points.end(), is_ascii_letter)) >= kLatinLetters)
    return std::nullopt;
  const auto [row, count] = best_script(kScriptRows, code_points);
  if (row && count >= kScriptMinimum)
    return ScriptSample{row->sentence, letters_in_range(code_points, row->low, row->high), row->name_fr, row->name_en};
  std::vector<uint32_t> letters = non_ascii_letters(code_points);
  if (letters.empty()) return std::nullopt;
  // The text shows at most 16 groups of 5, so 80 letters, while `letters` keeps them all.
  std::string text = joined(letter_groups(letters, 5, 16));
  return ScriptSample{std::move(text), std::move(letters), "Lettres de la fonte", "Letters of the font"};
}

std::optional<std::string> script_sample_fallback(std::string_view text, const Font& font) {
  const CodePointIndex index(font);
  for (size_t i = 0; i < text.size();) {
    const uint32_t c = uint32_t(unicode::next_utf8_char(text, i));
    const bool letter = is_ascii_letter(c) || (c >= 0xAA && is_scalar(c) && unicode::is_alphabetic(char32_t(c)));
    // One mapped letter is enough to keep the text. A text without letters, such as digits alone,
    // passes this loop and gets a replacement.
    if (letter && index.find(c)) return std::nullopt;
  }
  std::optional<ScriptSample> sample = script_sample_text(font.glyphs);
  if (!sample) return std::nullopt;
  // span::first requires a count no larger than the span, hence the minimum.
  const size_t first = std::min<size_t>(sample->letters.size(), 40);
  const std::string letters = joined(letter_groups(std::span(sample->letters).first(first), 8));
  // With only 4 letters, groups of 5 and groups of 8 give the same string, so a text made of the
  // font's own letters already holds this line and it is not repeated.
  if (!letters.empty() && sample->text.find(letters) == std::string::npos) return sample->text + "\n" + letters;
  return sample->text;
}

}  // namespace quillora
