// Batch lines on the small demo font must never crash, and a line that fails
// must leave the font and the batch state exactly as they were.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/batch/batch.h"
#include "core/glyphdata/demo.h"
#include "core/project/project_file.h"

using namespace quillora;

namespace {

// What a failed line must leave as it was: the font's glyphs, and the rest of
// the font as project text. A glyph no line touched is still the very glyph
// the font held (glyphs are shared until edited), so the glyphs are compared
// by handle first and by value only where a handle differs; the whole font
// as text took most of each execution.
struct FontState {
  std::vector<GlyphHandle> glyphs;
  Result<std::string> rest;
};

FontState state_of(const Font& font) {
  Font rest = font;
  rest.glyphs.clear();
  return {font.glyphs, project_to_json(rest)};
}

// A font the project writer refuses (should a line ever put in a text that is
// not UTF-8) is the same state when it is refused for the same reason.
bool same_state(const FontState& a, const FontState& b) {
  if (a.glyphs != b.glyphs || bool(a.rest) != bool(b.rest)) return false;
  return a.rest ? *a.rest == *b.rest : a.rest.error() == b.rest.error();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Font demo = build_demo_project();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Font font = demo;
  BatchState state;
  // A few lines per input keep each run short.
  for (int line = 0; line < 8 && !text.empty(); ++line) {
    const auto end = text.find('\n');
    const std::string_view current = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const FontState before = state_of(font);
    const BatchState state_before = state;
    auto result = execute_batch_line(font, state, current, line % 2 ? Lang::En : Lang::Fr);
    if (!result && (!same_state(before, state_of(font)) || !(state == state_before))) std::abort();
  }
  return 0;
}
