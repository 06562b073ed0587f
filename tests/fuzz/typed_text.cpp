// Text typed by the user (glyph lists, name queries, language names, preview
// lines) must never crash the readers, and their results keep their promises.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "core/bidi/bidi.h"
#include "core/glyphdata/glyph_list.h"
#include "core/glyphdata/glyph_names.h"
#include "core/glyphdata/langues/languages.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  // Glyph lists hold each name and each code point once, and only characters.
  std::set<std::string> names;
  std::set<uint32_t> code_points;
  for (const GlyphSpec& s : parse_glyph_list(text)) {
    if (!names.insert(s.name).second) std::abort();
    if (s.code_point && (!is_scalar_value(*s.code_point) || !code_points.insert(*s.code_point).second)) std::abort();
  }

  if (suggest_glyph_names(text, 6).size() > 6) std::abort();
  if (auto cp = char_of_glyph_name(text); cp && !is_scalar_value(*cp)) std::abort();
  (void)language_by_name(text);

  // The runs cover the line once, each a non-empty stretch of whole bytes.
  for (TextDirection d : {TextDirection::Auto, TextDirection::Ltr, TextDirection::Rtl}) {
    const BidiLine line = bidi_runs(text, d);
    std::set<std::pair<size_t, size_t>> spans;
    for (const BidiRun& r : line.runs) {
      if (r.start >= r.end || r.end > text.size() || r.rtl != (r.level % 2 == 1)) std::abort();
      spans.insert({r.start, r.end});
    }
    size_t at = 0;
    for (auto [start, end] : spans) {
      if (start != at) std::abort();
      at = end;
    }
    if (at != text.size()) std::abort();
  }
  return 0;
}
