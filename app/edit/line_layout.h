#pragma once
// The text line of the Edit view laid out in font units: running text with
// its advances, kerning and bidirectional order, cells side by side, or the
// 135-cell writing grid; the caret; and the character lookups of its glyphs.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/edit/canvas_view.h"
#include "app/edit/editor_state.h"
#include "core/bidi/bidi.h"

namespace quillora {

struct Font;
struct LoadedFont;

inline constexpr uint32_t kNoCodePoint = 0x110000;

// One placed glyph of the line. Running text sits on y = 0; cells have a box.
struct LineItem {
  enum class Kind : uint8_t { Text = 0, Cell = 1 } kind = Kind::Text;
  std::optional<LineBox> box;
  std::size_t tab = 0;    // the tab it shows
  std::size_t glyph = 0;  // glyph index in the font
  double x = 0, y = 0;    // the glyph origin
  double advance = 0;
  bool rtl = false;
};

// What the layout reads besides the editor state.
struct LineContext {
  const Font& font;
  const EditorState& editor;
  std::string_view master_id;
  TextDirection preview_direction = TextDirection::Auto;
};

// The line's items, one per tab that names a glyph of the font, in tab order.
std::vector<LineItem> reading_line_entries(const LineContext& ctx);
// Whether the line is set right to left (cell layouts never are).
bool line_is_rtl(const LineContext& ctx);
// The caret's x before tab `cursor` (its leading edge), after the last item
// for the end of the line, 0 for an empty line.
double text_caret_x(const std::vector<LineItem>& items, std::size_t cursor);

// Whether the code point lies in one of the Arabic blocks that need shaping.
bool needs_shaping(uint32_t cp);
// Replaces each run of Arabic letters on the line by the glyphs the compiled
// preview font shapes it to: a cluster of whole tabs that gives one glyph of
// the font becomes that glyph, its characters recorded under its name (the
// form's one character, or a ligature's list). The caret and the active tab
// keep their places. With Arabic letters and no compiled font the line waits
// (`needs_compiled_font` set); otherwise the flag is cleared.
void apply_contextual_forms(EditorState& editor, const Font& font, const LoadedFont* compiled);

// The character a glyph name stands for: its own first code point, the
// layout's tables, its base name's glyph, or a "uniXXXX" name; kNoCodePoint
// for none.
uint32_t glyph_code_point(const Font& font, const EditorState& editor, std::string_view name);
// Per glyph name, the bidirectional class of its character; ON for none.
std::vector<BidiClass> glyph_bidi_classes(const Font& font, const EditorState& editor,
                                          const std::vector<std::string>& names);
// Per glyph name, the characters it stands for: the layout's list for it, else
// the one character of glyph_code_point, else none.
std::vector<std::vector<uint32_t>> glyph_chars(const Font& font, const EditorState& editor,
                                               const std::vector<std::string>& names);
// The glyphs of the font that a text gives, unmapped characters skipped.
std::vector<std::string> glyphs_for_text(const Font& font, std::string_view text);

// The Text tool's press: the caret goes to the nearest caret position (the
// first on ties), the glyph before it becomes the active one.
void place_text_caret(EditorState& editor, const std::vector<LineItem>& items, double x);

}  // namespace quillora
