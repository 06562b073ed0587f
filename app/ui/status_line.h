#pragma once
// The status row at the bottom of the main window: the last status message,
// a slow-frame warning and, at the right end, a summary of the font.
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/settings.h"

namespace quillora {
struct AppState;
struct Font;
}  // namespace quillora

namespace quillora::ui {

// The text cut in the middle to at most `max_chars` characters, with "…".
std::string shorten_middle(std::string_view text, size_t max_chars);

// "312 glyphes · 2 masters · UPM 1000" (`hidden_glyphs` are not counted).
std::string font_summary(const Font& font, size_t hidden_glyphs, Lang lang);

// The slow-frame text ("26 ms", a no-break space inside), empty at 25 ms or less.
std::string slow_frame_text(double peak_ms);

// "3 contours · 42 nœuds" of the edited layer; empty without one.
std::string glyph_counts_text(const AppState& state);

void glyph_status_line(AppState& state);

}  // namespace quillora::ui
