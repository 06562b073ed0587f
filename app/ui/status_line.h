#pragma once
// The status row at the bottom of the main window: in the Edit view the zoom,
// the master and edited layer, the pointer and the edited glyph's counts; the
// progress of a job or the last status message; a slow-frame warning; and, at
// the right end, the edited glyph's compatibility across masters or a summary
// of the font.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/settings.h"
#include "app/shell/text_fit.h"
#include "app/ui/status_line_state.h"
#include "core/model/geometry.h"

namespace quillora {
struct AppState;
struct Font;
}  // namespace quillora

namespace quillora::ui {

// "312 glyphes · 2 masters · UPM 1000" (`hidden_glyphs` are not counted),
// then " · 4 non interpolables" when `not_interpolable` is above 0.
std::string font_summary(const Font& font, size_t hidden_glyphs, Lang lang, size_t not_interpolable = 0);

// The canvas zoom as a percentage right-aligned in 4 characters: " 100 %"
// (a no-break space before "%" in French), " 100%" in English.
std::string zoom_text(float zoom, Lang lang);

// The current master's name, " · " and its location ("wght 400"), then
// " · calque " and the edited layer's key when that is not the master.
std::string master_text(const Font& font, const std::string& master_id, const std::string& layer_key, Lang lang);

// "x 120   · y -40  ", each coordinate padded to 5 characters; an en dash
// for each while the pointer is not over the canvas.
std::string pointer_text(std::optional<Point> pointer);

// "compatible avec les 2 masters" / "compatible with the 2 masters".
std::string compatible_text(size_t masters, Lang lang);

// The slow-frame text ("26 ms", a no-break space inside), empty at 25 ms or less.
std::string slow_frame_text(double peak_ms);

// "3 contours · 42 nœuds" of the edited layer; empty without one.
std::string glyph_counts_text(const AppState& state);

// The texts of this frame's row; the count of non-interpolable glyphs is
// kept in the state for one document, edit generation and master.
StatusLineTexts status_line_texts(AppState& state);

// The state report's line of the items the row drew last; empty before the
// row was drawn.
std::string status_line_report_line(const AppState& state);

void glyph_status_line(AppState& state);

}  // namespace quillora::ui
